// Running the built programs and system tools from tests: spawning without a shell, a bounded
// wait, reading what they wrote, finding tools on PATH, and a veth pair whose far end may sit in a
// network namespace of its own, removed again when the test ends.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace qs::test {

// Where a spawned program's standard streams go; an empty path means /dev/null.
struct Streams {
  std::filesystem::path in, out, err;
};

// Environment variables set for the spawned program on top of this process's environment.
using Environment = std::vector<std::pair<std::string, std::string>>;

// How long a program may run before the harness kills it.
inline constexpr std::chrono::seconds kProgramTimeLimit{120};

// A spawned program. One still running when the object goes is killed and reaped, so a failed
// assertion leaves no process behind.
class Process {
 public:
  Process() = default;
  Process(pid_t pid, std::string command);
  Process(Process&& other) noexcept;
  Process& operator=(Process&& other) noexcept;
  ~Process();

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  // Waits for the program to end, at most `limit`; a program still running then is killed and
  // the test fails naming it. Returns its exit status, 128 + the signal when a signal ended it,
  // or -1 when it never started.
  int Wait(std::chrono::seconds limit = kProgramTimeLimit);
  // Sends `signal`, then waits as Wait does.
  int Stop(int signal, std::chrono::seconds limit = kProgramTimeLimit);

 private:
  pid_t pid_ = -1;
  std::string command_;
};

// Starts `args[0]` (looked up on PATH) without a shell.
Process Spawn(const std::vector<std::string>& args, const Streams& streams = {},
              const Environment& environment = {});

// Spawn and Wait in one.
int Run(const std::vector<std::string>& args, const Streams& streams = {},
        const Environment& environment = {});

// Runs the program with `input` on its standard input and collects what it wrote.
struct Outcome {
  int code = -1;
  std::string out;
  std::string err;
};
Outcome RunCollecting(const std::vector<std::string>& args, const std::string& input = "",
                      const Environment& environment = {});

// A new private folder under the temporary folder, named `prefix` and six random characters
// (mkdtemp); empty, after a test failure, when none could be made. The caller removes it.
std::filesystem::path ScratchFolder(const std::string& prefix);

// The whole content of a file; empty when it cannot be read.
std::string Slurp(const std::filesystem::path& path);

// Whether an executable of this name is on PATH.
bool OnPath(const std::string& program);

// A program of this build (QS_BUILD_DIR, set by CTest); empty when the variable is unset or the
// program was not built.
std::filesystem::path BuiltProgram(const std::string& name);

// A veth pair named after `prefix` and this process. With `farInNamespace` the far end moves
// into a network namespace of its own; both ends are up once ok() is true. The destructor removes
// whatever was made.
class VethPair {
 public:
  VethPair(const std::string& prefix, bool farInNamespace);
  ~VethPair();
  VethPair(const VethPair&) = delete;
  VethPair& operator=(const VethPair&) = delete;

  bool ok() const { return skipReason_.empty(); }
  // One line saying why the machine cannot make the pair, beginning "SKIPPED: ".
  const std::string& skipReason() const { return skipReason_; }

  const std::string& near() const { return near_; }
  const std::string& far() const { return far_; }
  // `args` run inside the far end's namespace (unchanged without one).
  std::vector<std::string> InNamespace(const std::vector<std::string>& args) const;
  // Deletes the pair now, as an unplugged adapter would vanish.
  void Remove();

 private:
  bool Make(bool farInNamespace);

  std::string near_, far_, namespace_, skipReason_;
  bool linkMade_ = false;
  bool namespaceMade_ = false;
};

}  // namespace qs::test
