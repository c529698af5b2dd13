/*
 * Runs programs as child processes with files as their standard streams, and sets up the scratch
 * folders and virtual network links that tests need. Spawn hands the new pid to a Process, which
 * owns the child until Wait has reaped it; Stop sends a signal and then waits the same way. Run
 * and RunCollecting are built on these, and VethPair drives the ip tool through them. A result of
 * -1 from Wait means that there was no child to wait for or no usable status.
 */
#include "tests/support/e2e_harness.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

extern char** environ;

namespace qs::test {

namespace fs = std::filesystem;

namespace {

// Follows the shell's convention for signals: a child killed by SIGKILL (9) gives 137.
int StatusCode(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

std::string CommandLine(const std::vector<std::string>& args) {
  std::string line;
  for (const std::string& arg : args) line += (line.empty() ? "" : " ") + arg;
  return line;
}

// This process's environment with `overrides` replacing or adding variables.
std::vector<std::string> MergedEnvironment(const Environment& overrides) {
  std::vector<std::string> merged;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable(*entry);
    const std::string name = variable.substr(0, variable.find('='));
    // The inherited entry has to be dropped, not just followed by the new one, since a lookup in a
    // list with duplicates may return the old value.
    const bool replaced = std::any_of(overrides.begin(), overrides.end(),
                                      [&](const auto& set) { return set.first == name; });
    if (!replaced) merged.push_back(variable);
  }
  for (const auto& [name, value] : overrides) merged.push_back(name + "=" + value);
  return merged;
}

// The pointers lead into `texts`, so that vector must outlive the result and stay unchanged. The
// closing null marks the end of the list for posix_spawnp.
std::vector<char*> PointerList(const std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (const std::string& text : texts) pointers.push_back(const_cast<char*>(text.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// With no path given, the child reads end of file at once and its output is discarded.
std::string OrNull(const fs::path& path) {
  return path.empty() ? "/dev/null" : path.string();
}

// Runs `args` with standard output and error together in `output`.
int RunWithOutput(const std::vector<std::string>& args, std::string& output) {
  const Outcome outcome = RunCollecting(args);
  output = outcome.out + outcome.err;
  while (!output.empty() && std::isspace(static_cast<unsigned char>(output.back())))
    output.pop_back();
  return outcome.code;
}

bool OperationallyUp(const std::string& interface) {
  std::ifstream in("/sys/class/net/" + interface + "/operstate");
  std::string state;
  in >> state;
  return state == "up";
}

}  // namespace

Process::Process(pid_t pid, std::string command) : pid_(pid), command_(std::move(command)) {}

Process::Process(Process&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), command_(std::move(other.command_)) {}

Process& Process::operator=(Process&& other) noexcept {
  if (this != &other) {
    // The child held so far is killed and reaped before its pid is overwritten; otherwise nothing
    // would own it any more.
    if (started()) Stop(SIGKILL);
    pid_ = std::exchange(other.pid_, -1);
    command_ = std::move(other.command_);
  }
  return *this;
}

Process::~Process() {
  if (started()) Stop(SIGKILL);
}

int Process::Wait(std::chrono::seconds limit) {
  if (!started()) return -1;
  // Ownership is given up before waiting, so a later Wait or the destructor can't act on a pid
  // that the system may have reused.
  const pid_t pid = std::exchange(pid_, -1);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  for (;;) {
    // WNOHANG makes this return 0 while the child runs. It comes before the deadline check, so a
    // child that has already ended is collected even with a limit of 0.
    const pid_t ended = waitpid(pid, &status, WNOHANG);
    if (ended == pid) return StatusCode(status);
    if (ended < 0) return -1;
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(pid, SIGKILL);
  // This wait can block without a limit because SIGKILL can't be caught or ignored; it also keeps
  // the child from staying a zombie.
  waitpid(pid, &status, 0);
  ADD_FAILURE() << "\"" << command_ << "\" was still running after " << limit.count()
                << " s and was killed";
  return StatusCode(status);
}

int Process::Stop(int signal, std::chrono::seconds limit) {
  // The signal goes out before Wait, which clears pid_.
  if (started()) kill(pid_, signal);
  return Wait(limit);
}

Process Spawn(const std::vector<std::string>& args, const Streams& streams,
              const Environment& environment) {
  if (args.empty()) return {};
  // Kept in a named variable because envp points into these strings until the spawn call is done.
  const std::vector<std::string> environmentTexts = MergedEnvironment(environment);
  const std::vector<char*> argv = PointerList(args);
  const std::vector<char*> envp = PointerList(environmentTexts);
  const std::string in = OrNull(streams.in), out = OrNull(streams.out), err = OrNull(streams.err);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  // Failure comes back as a nonzero result, not through errno. A name without a slash, such as
  // "ip", is searched for on PATH.
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  if (pid <= 0) return {};
  return Process(pid, CommandLine(args));
}

int Run(const std::vector<std::string>& args, const Streams& streams,
        const Environment& environment) {
  return Spawn(args, streams, environment).Wait();
}

Outcome RunCollecting(const std::vector<std::string>& args, const std::string& input,
                      const Environment& environment) {
  Outcome outcome;
  const fs::path folder = ScratchFolder("qs-run-");
  if (folder.empty()) return outcome;
  // With files in place of pipes, the child can write any amount without blocking, though nothing
  // reads until it has ended.
  const Streams streams{folder / "in", folder / "out", folder / "err"};
  // The temporary stream closes at the end of this statement, so the input is on file before the
  // child starts.
  std::ofstream(streams.in, std::ios::binary) << input;
  outcome.code = Run(args, streams, environment);
  outcome.out = Slurp(streams.out);
  outcome.err = Slurp(streams.err);
  fs::remove_all(folder);
  return outcome;
}

fs::path ScratchFolder(const std::string& prefix) {
  std::string pattern = (fs::temp_directory_path() / (prefix + "XXXXXX")).string();
  // mkdtemp replaces the X's inside `pattern` itself, which then holds the real folder name to
  // return.
  if (mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "cannot make a temporary folder " << pattern;
    return {};
  }
  return pattern;
}

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin:/usr/sbin:/sbin");
  std::string folder;
  while (std::getline(folders, folder, ':'))
    if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

fs::path BuiltProgram(const std::string& name) {
  const char* build = std::getenv("QS_BUILD_DIR");
  // Without QS_BUILD_DIR, the program is expected beside the running test binary.
  const fs::path folder =
      build != nullptr ? fs::path(build) : fs::read_symlink("/proc/self/exe").parent_path();
  const fs::path program = folder / name;
  return fs::exists(program) ? program : fs::path();
}

VethPair::VethPair(const std::string& prefix, bool farInNamespace) {
  static int serial = 0;
  const std::string base =
      prefix + std::to_string(getpid() % 100000) + "x" + std::to_string(serial++);
  near_ = base + "a";
  far_ = base + "b";
  if (farInNamespace) namespace_ = "qs-" + base;
  // Make gives its own reason when a tool or a right is lacking; this general one covers a later
  // step that failed and was reported as a test failure.
  if (!Make(farInNamespace) && skipReason_.empty())
    skipReason_ = "SKIPPED: the veth pair could not be set up (see the failure above)";
}

VethPair::~VethPair() {
  Remove();
}

bool VethPair::Make(bool farInNamespace) {
  if (!OnPath("ip")) {
    skipReason_ = "SKIPPED: iproute2 (ip) is not installed";
    return false;
  }
  std::string output;
  if (RunWithOutput({"ip", "link", "add", near_, "type", "veth", "peer", "name", far_}, output) !=
      0) {
    skipReason_ = "SKIPPED: cannot create a veth pair here (needs CAP_NET_ADMIN): " + output;
    return false;
  }
  // Set as soon as the link exists, so that Remove cleans up even if a later step fails.
  linkMade_ = true;
  if (farInNamespace) {
    if (RunWithOutput({"ip", "netns", "add", namespace_}, output) != 0) {
      skipReason_ = "SKIPPED: cannot create a network namespace here: " + output;
      return false;
    }
    namespaceMade_ = true;
  }
  // No IPv6 chatter on the test link.
  std::ofstream("/proc/sys/net/ipv6/conf/" + near_ + "/disable_ipv6") << "1";
  if (!farInNamespace) std::ofstream("/proc/sys/net/ipv6/conf/" + far_ + "/disable_ipv6") << "1";
  std::vector<std::vector<std::string>> steps;
  // The move comes first: the next step looks for the far end inside the namespace, and changing
  // namespace would take a raised link down again.
  if (farInNamespace) steps.push_back({"ip", "link", "set", far_, "netns", namespace_});
  steps.push_back(InNamespace({"ip", "link", "set", far_, "up"}));
  steps.push_back({"ip", "link", "set", near_, "up"});
  for (const auto& step : steps) {
    if (RunWithOutput(step, output) != 0) {
      ADD_FAILURE() << "\"" << CommandLine(step) << "\" failed: " << output;
      return false;
    }
  }
  // A veth end is up once both ends are; a frame sent before that is dropped.
  for (int i = 0; i < 200 && !OperationallyUp(near_); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Also reached when the near end has not come up after about 2 seconds (200 waits of 10 ms).
  return true;
}

std::vector<std::string> VethPair::InNamespace(const std::vector<std::string>& args) const {
  if (namespace_.empty()) return args;
  std::vector<std::string> all = {"ip", "netns", "exec", namespace_};
  all.insert(all.end(), args.begin(), args.end());
  return all;
}

void VethPair::Remove() {
  if (namespaceMade_) Run({"ip", "netns", "del", namespace_});
  // Deleting one end of a veth pair deletes its peer too. The link may already have gone with the
  // namespace, and the result is not checked.
  if (linkMade_) Run({"ip", "link", "del", near_});
  namespaceMade_ = linkMade_ = false;
}

}  // namespace qs::test
