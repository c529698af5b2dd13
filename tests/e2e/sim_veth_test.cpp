// quillstream-sim at the far end of a veth pair, inside its own network namespace; the near end
// sends requests through the libpcap backend, and tshark decodes the captured exchange as an
// independent check of the frame layouts. Skips where veth pairs, namespaces or tshark are
// missing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pcap/pcap.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "adapter/adapter_backend.h"
#include "adapter/pcap_link.h"

extern char** environ;

namespace qs {
namespace {

using Frame = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

// Starts a program without a shell; stdout (and stderr) go to `output` when given.
pid_t Spawn(const std::vector<std::string>& args, const std::string& output = "") {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  std::string sink = output.empty() ? "/dev/null" : output;
  posix_spawn_file_actions_addopen(&actions, 1, sink.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int RunProgram(const std::vector<std::string>& args, const std::string& output = "") {
  pid_t pid = Spawn(args, output);
  if (pid < 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin:/usr/sbin:/sbin");
  std::string dir;
  while (std::getline(dirs, dir, ':'))
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

std::string ProgramPath(const std::string& name) {
  const char* dir = std::getenv("QS_BUILD_DIR");
  if (dir != nullptr) return std::string(dir) + "/" + name;
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
}

Frame Request(const uint8_t* source, uint8_t type, uint8_t lengthByte, uint8_t data) {
  Frame frame(60, 0);
  std::fill(frame.begin(), frame.begin() + 6, 0xFF);
  std::copy(source, source + 6, frame.begin() + 6);
  frame[12] = 0x88;
  frame[13] = 0x7B;
  frame[14] = 1;
  frame[15] = type;
  frame[16] = lengthByte;
  frame[17] = data;
  return frame;
}

class SimVethTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!OnPath("ip")) GTEST_SKIP() << "SKIPPED: iproute2 (ip) is not installed";
    if (!OnPath("tshark")) GTEST_SKIP() << "SKIPPED: tshark is not installed";
    std::string tag = std::to_string(getpid() % 100000);
    near_ = "qsn" + tag;
    far_ = "qsf" + tag;
    namespace_ = "qs-sim-" + tag;
    if (RunProgram({"ip", "link", "add", near_, "type", "veth", "peer", "name", far_}) != 0)
      GTEST_SKIP() << "SKIPPED: cannot create a veth pair here (needs CAP_NET_ADMIN)";
    vethMade_ = true;
    if (RunProgram({"ip", "netns", "add", namespace_}) != 0)
      GTEST_SKIP() << "SKIPPED: cannot create a network namespace here";
    namespaceMade_ = true;
    ASSERT_EQ(RunProgram({"ip", "link", "set", far_, "netns", namespace_}), 0);
    ASSERT_EQ(RunProgram({"ip", "netns", "exec", namespace_, "ip", "link", "set", far_, "up"}), 0);
    ASSERT_EQ(RunProgram({"ip", "link", "set", near_, "up"}), 0);
    work_ = std::filesystem::temp_directory_path() / ("quillstream-e2e-" + tag);
    std::filesystem::create_directories(work_);
  }

  void TearDown() override {
    StopSimulator();
    if (namespaceMade_) RunProgram({"ip", "netns", "del", namespace_});
    if (vethMade_) RunProgram({"ip", "link", "del", near_});
    if (!work_.empty()) std::filesystem::remove_all(work_);
  }

  void StartSimulator() {
    simulator_ = Spawn({"ip", "netns", "exec", namespace_, ProgramPath("quillstream-sim"),
                        "--interface", far_, "-v"},
                       (work_ / "sim.out").string());
    ASSERT_GT(simulator_, 0);
  }

  // Sends SIGTERM and returns the exit status (-1 when it did not exit normally).
  int StopSimulator() {
    if (simulator_ <= 0) return -1;
    kill(simulator_, SIGTERM);
    int status = 0;
    waitpid(simulator_, &status, 0);
    simulator_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string near_, far_, namespace_;
  std::filesystem::path work_;
  bool vethMade_ = false;
  bool namespaceMade_ = false;
  pid_t simulator_ = -1;
};

TEST_F(SimVethTest, SimulatorAnswersAPollAndTsharkDecodesTheExchange) {
  StartSimulator();
  // Capture both directions at the near end into a file for tshark.
  char error[PCAP_ERRBUF_SIZE] = {};
  pcap_t* capture = pcap_create(near_.c_str(), error);
  ASSERT_NE(capture, nullptr) << error;
  pcap_set_immediate_mode(capture, 1);
  pcap_set_snaplen(capture, 2048);
  ASSERT_EQ(pcap_activate(capture), 0) << pcap_geterr(capture);
  pcap_setnonblock(capture, 1, error);
  std::string file = (work_ / "exchange.pcap").string();
  pcap_dumper_t* dumper = pcap_dump_open(capture, file.c_str());
  ASSERT_NE(dumper, nullptr);

  PcapBackend backend({near_});
  int handle = backend.Open(near_);
  ASSERT_GE(handle, 0) << backend.LastError();
  backend.InstallFilter(handle, kManagementFrameFilter, 4);
  backend.SetPromiscuous(handle, true);
  uint8_t host[6];
  ASSERT_TRUE(backend.QueryMac(handle, host));

  auto collect = [&](const Frame& request, size_t wanted, std::chrono::milliseconds resend) {
    std::vector<Frame> replies;
    auto deadline = Clock::now() + std::chrono::seconds(10);
    auto nextSend = Clock::now();
    uint8_t buffer[1514];
    size_t length = 0;
    while (replies.size() < wanted && Clock::now() < deadline) {
      if (Clock::now() >= nextSend) {
        backend.Send(handle, request.data(), request.size());
        nextSend = Clock::now() + resend;
      }
      while (backend.Receive(handle, buffer, sizeof buffer, length))
        if (length > 15 && buffer[15] == request[15] + (request[15] == 7 ? 1 : 0))
          replies.emplace_back(buffer, buffer + length);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return replies;
  };

  // The simulator needs a moment to open its end: resend the poll until the answers come.
  std::vector<Frame> polls = collect(Request(host, 7, 0, 0), 5, std::chrono::milliseconds(300));
  ASSERT_GE(polls.size(), 5u) << "no poll replies from quillstream-sim";
  for (const Frame& reply : polls) {
    EXPECT_TRUE(std::equal(host, host + 6, reply.begin()));
    EXPECT_EQ(reply[16], 22);
  }
  std::vector<Frame> stats =
      collect(Request(host, 26, 187, 0x80), 1, std::chrono::milliseconds(2000));
  ASSERT_EQ(stats.size(), 1u);
  EXPECT_EQ(stats[0][16], 187);
  std::vector<Frame> block =
      collect(Request(host, 25, 15, 0x00), 1, std::chrono::milliseconds(2000));
  ASSERT_EQ(block.size(), 1u);
  EXPECT_EQ(block[0][16], 51);
  EXPECT_EQ(block[0][17], 1);

  EXPECT_EQ(StopSimulator(), 0) << "quillstream-sim did not stop cleanly on SIGTERM";
  while (pcap_dispatch(capture, -1, pcap_dump, reinterpret_cast<u_char*>(dumper)) > 0) {
  }
  pcap_dump_close(dumper);
  pcap_close(capture);

  std::ifstream summary(work_ / "sim.out");
  std::string line;
  ASSERT_TRUE(std::getline(summary, line));
  EXPECT_NE(line.find("poll from"), std::string::npos) << line;
  EXPECT_NE(line.find("replies"), std::string::npos) << line;

  // tshark: one line per frame with the entry type and the entry length.
  std::string decoded = (work_ / "decoded.txt").string();
  ASSERT_EQ(RunProgram({"tshark", "-r", file, "-T", "fields", "-E", "separator=,", "-e",
                        "homeplug.mehdr.metype", "-e", "homeplug.melen"},
                       decoded),
            0);
  std::ifstream in(decoded);
  std::string all;
  int pollReplies = 0, statsReplies = 0, blockReplies = 0, pollRequests = 0;
  while (std::getline(in, line)) {
    all += line + "\n";
    if (line == "0x08,22") ++pollReplies;
    if (line == "0x1a,187") ++statsReplies;  // the request claims 187 too
    if (line == "0x19,51") ++blockReplies;
    if (line == "0x07,0") ++pollRequests;
  }
  SCOPED_TRACE("tshark decoded:\n" + all);
  EXPECT_GE(pollRequests, 1);
  EXPECT_GE(pollReplies, 5);
  EXPECT_GE(statsReplies, 2);
  EXPECT_EQ(blockReplies, 1);
}

}  // namespace
}  // namespace qs
