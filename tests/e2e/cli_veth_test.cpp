// quillstream-cli on a real interface: quillstream-sim answers at the far end of a veth pair,
// inside its own network namespace, and `quillstream-cli --interface <near end> scan` finds the
// simulated devices through libpcap. Skips where veth pairs or namespaces cannot be created.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

namespace qs {
namespace {

namespace fs = std::filesystem;

// Starts a program without a shell; standard output and error go to the files given.
pid_t Spawn(const std::vector<std::string>& args, const fs::path& out, const fs::path& err,
            const std::string& runtimeDir = "") {
  const pid_t pid = fork();
  if (pid == 0) {
    if (!runtimeDir.empty()) setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
    const int in = open("/dev/null", O_RDONLY);
    const int fdOut = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int fdErr = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in, 0);
    dup2(fdOut, 1);
    dup2(fdErr, 2);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int Quietly(const std::vector<std::string>& args) {
  return Wait(Spawn(args, "/dev/null", "/dev/null"));
}

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class CliVethTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* build = std::getenv("QS_BUILD_DIR");
    if (build == nullptr) GTEST_SKIP() << "SKIPPED: QS_BUILD_DIR is not set";
    cli_ = fs::path(build) / "quillstream-cli";
    sim_ = fs::path(build) / "quillstream-sim";
    if (!fs::exists(cli_) || !fs::exists(sim_)) GTEST_SKIP() << "SKIPPED: programs not built";
    if (Quietly({"ip", "-V"}) != 0) GTEST_SKIP() << "SKIPPED: iproute2 (ip) is not installed";
    const std::string tag = std::to_string(getpid() % 100000);
    near_ = "qcn" + tag;
    far_ = "qcf" + tag;
    namespace_ = "qs-cli-" + tag;
    if (Quietly({"ip", "link", "add", near_, "type", "veth", "peer", "name", far_}) != 0)
      GTEST_SKIP() << "SKIPPED: cannot create a veth pair here (needs CAP_NET_ADMIN)";
    vethMade_ = true;
    if (Quietly({"ip", "netns", "add", namespace_}) != 0)
      GTEST_SKIP() << "SKIPPED: cannot create a network namespace here";
    namespaceMade_ = true;
    ASSERT_EQ(Quietly({"ip", "link", "set", far_, "netns", namespace_}), 0);
    ASSERT_EQ(Quietly({"ip", "netns", "exec", namespace_, "ip", "link", "set", far_, "up"}), 0);
    ASSERT_EQ(Quietly({"ip", "link", "set", near_, "up"}), 0);
    work_ = fs::temp_directory_path() / ("quillstream-cli-e2e-" + tag);
    fs::remove_all(work_);
    fs::create_directories(work_ / "run");
    fs::permissions(work_ / "run", fs::perms::owner_all);
  }

  void TearDown() override {
    if (simulator_ > 0) {
      kill(simulator_, SIGTERM);
      Wait(simulator_);
    }
    if (namespaceMade_) Quietly({"ip", "netns", "del", namespace_});
    if (vethMade_) Quietly({"ip", "link", "del", near_});
    if (!work_.empty()) fs::remove_all(work_);
  }

  fs::path cli_, sim_, work_;
  std::string near_, far_, namespace_;
  bool vethMade_ = false;
  bool namespaceMade_ = false;
  pid_t simulator_ = -1;
};

TEST_F(CliVethTest, ScanThroughLibpcapFindsTheSimulatedDevices) {
  simulator_ = Spawn({"ip", "netns", "exec", namespace_, sim_.string(), "--interface", far_},
                     work_ / "sim.out", work_ / "sim.err");
  ASSERT_GT(simulator_, 0);

  // The simulator needs a moment to open its end; until then no local device answers (exit 3).
  const fs::path out = work_ / "cli.out", err = work_ / "cli.err";
  int code = -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  do {
    code = Wait(Spawn({cli_.string(), "--interface", near_, "--data-dir", (work_ / "data").string(),
                       "--scan-period", "7", "--json", "scan"},
                      out, err, (work_ / "run").string()));
  } while (code == 3 && std::chrono::steady_clock::now() < deadline);
  ASSERT_EQ(code, 0) << Slurp(err) << "\nsimulator: " << Slurp(work_ / "sim.err");

  const auto page = nlohmann::json::parse(Slurp(out));
  ASSERT_EQ(page["localDevices"].size(), 1u);
  EXPECT_EQ(page["localDevices"][0]["adapter"], near_);
  EXPECT_EQ(page["localDevices"][0]["mac"], "00:50:C2:4A:10:01");
  EXPECT_EQ(page["connection"], "Connected on USB. (00:50:C2:4A:10:01)");
  std::set<std::string> macs, names;
  for (const auto& device : page["devices"]) {
    macs.insert(device["mac"].get<std::string>());
    names.insert(device["name"].get<std::string>());
    EXPECT_NE(device["rate"], "?") << device.dump();
  }
  EXPECT_EQ(macs,
            (std::set<std::string>{"00:50:C2:4A:10:02", "00:50:C2:4A:10:03", "00:50:C2:4A:10:04",
                                   "00:50:C2:4A:10:05", "00:50:C2:4A:10:06"}));
  EXPECT_EQ(names,
            (std::set<std::string>{"Device 1", "Device 2", "Device 3", "Device 4", "Device 5"}));
}

}  // namespace
}  // namespace qs
