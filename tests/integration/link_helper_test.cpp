// quillstream-link as a process: it ends with the program that started it, and a user who may
// not run it is told exactly that, with the command that fixes it, by the CLI, doctor and
// quillstream-probe, while --simulate still works.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "adapter/link_helper_process.h"
#include "adapter/link_protocol.h"
#include "tests/support/cli_fixture.h"
#include "tests/support/e2e_harness.h"

namespace qs {
namespace {

namespace fs = std::filesystem;

// Waits up to ten seconds for child `pid` to end; its wait status, or -1 when it did not end.
int Reap(pid_t pid) {
  for (int attempt = 0; attempt < 1000; ++attempt) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

class LinkHelperProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    helper_ = test::BuiltProgram("quillstream-link");
    if (helper_.empty()) GTEST_SKIP() << "quillstream-link is not built";
  }
  fs::path helper_;
};

TEST_F(LinkHelperProcessTest, AnswersHelloAndEndsWhenTheParentsEndCloses) {
  LinkHelperProcess process;
  ASSERT_EQ(StartLinkHelper(helper_, process), 0);
  LinkMessage hello;
  hello.type = LinkMessageType::Hello;
  hello.version = kLinkProtocolVersion;
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(EncodeLinkMessage(hello, bytes));
  ASSERT_EQ(send(process.socket, bytes.data(), bytes.size(), 0),
            static_cast<ssize_t>(bytes.size()));
  std::vector<uint8_t> buffer(kMaxLinkMessage);
  const ssize_t got = recv(process.socket, buffer.data(), buffer.size(), 0);
  LinkMessage reply;
  ASSERT_TRUE(DecodeLinkMessage(buffer.data(), static_cast<size_t>(got), reply));
  EXPECT_EQ(reply.type, LinkMessageType::HelloReply);

  close(process.socket);
  const int status = Reap(process.pid);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(LinkHelperProcessTest, EndsWithItsParentEvenWhileTheSocketStaysOpen) {
  // The helper comes back to this process when its parent ends.
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const pid_t parent = fork();
  ASSERT_GE(parent, 0);
  if (parent == 0) {
    LinkHelperProcess process;
    if (StartLinkHelper(helper_, process) != 0) _exit(1);
    // A process of its own keeps the parent's end of the socket open.
    const pid_t holder = fork();
    if (holder == 0) {
      pause();
      _exit(0);
    }
    const pid_t pids[2] = {process.pid, holder};
    _exit(write(pipeEnds[1], pids, sizeof pids) == sizeof pids ? 0 : 1);
  }
  close(pipeEnds[1]);
  pid_t pids[2] = {-1, -1};
  ASSERT_EQ(read(pipeEnds[0], pids, sizeof pids), static_cast<ssize_t>(sizeof pids));
  close(pipeEnds[0]);
  EXPECT_EQ(Reap(parent), 0);
  // Killed by the parent-death signal, or ended on finding its parent gone.
  const int status = Reap(pids[0]);
  EXPECT_NE(status, -1) << "quillstream-link outlived its parent";
  kill(pids[1], SIGKILL);
  Reap(pids[1]);
}

TEST_F(LinkHelperProcessTest, StartedByHandItRefusesToRun) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{helper_.string()},
        std::vector<std::string>{helper_.string(), std::to_string(getpid())}}) {
    const test::Outcome run = test::RunCollecting(args);
    EXPECT_EQ(run.code, 2) << run.err;
  }
}

// Copies of the programs beside a quillstream-link this user may not execute, as a user outside
// the group quillstream meets the installed one (root:quillstream, mode 0750).
class LinkGroupTest : public test::CliFixture {
 protected:
  LinkGroupTest() : CliFixture("quillstream-link-group-") {}
  void SetUp() override {
    CliFixture::SetUp();
    if (IsSkipped()) return;
    const fs::path probe = test::BuiltProgram("quillstream-probe");
    if (probe.empty()) GTEST_SKIP() << "quillstream-probe is not built";
    const fs::path bin = root_ / "bin";
    fs::create_directories(bin);
    fs::copy_file(program_, bin / "quillstream-cli");
    fs::copy_file(probe, bin / "quillstream-probe");
    // No execute bit at all: exec fails with EACCES for root too.
    std::ofstream(bin / "quillstream-link") << "#!/bin/false\n";
    fs::permissions(bin / "quillstream-link", fs::perms(0640));
    program_ = bin / "quillstream-cli";
    probe_ = bin / "quillstream-probe";
  }
  fs::path probe_;
};

TEST_F(LinkGroupTest, TheProgramsSayTheUserIsNotInTheGroupAndHowToJoin) {
  const std::string advice = LinkGroupAdvice();
  EXPECT_NE(advice.find("sudo usermod -aG quillstream $USER, then log in again"),
            std::string::npos);

  const test::Outcome scan = Cli({"--data-dir", data_.string(), "scan"});
  // No interface can be opened: refused before any frame, the permission reason first.
  EXPECT_EQ(scan.code, 2) << scan.err;
  EXPECT_NE(scan.err.find(advice), std::string::npos) << scan.err;

  const test::Outcome doctor = Cli({"--data-dir", data_.string(), "doctor"});
  EXPECT_NE(doctor.out.find("Raw frame permission: not a member of the group quillstream"),
            std::string::npos)
      << doctor.out;
  EXPECT_NE(doctor.out.find("fix: " + advice), std::string::npos) << doctor.out;

  const test::Outcome probe = test::RunCollecting({probe_.string(), "--data-dir", data_.string()});
  EXPECT_EQ(probe.code, 1);
  EXPECT_NE(probe.err.find(advice), std::string::npos) << probe.err;

  const test::Outcome simulated = Sim({"scan"});
  EXPECT_EQ(simulated.code, 0) << simulated.err;
}

}  // namespace
}  // namespace qs
