#include "cli/terminal_input.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "cli/session.h"

namespace qs::cli {

namespace {

// Reads bytes up to a line feed or the end; false when nothing at all was read. Ctrl-C or SIGTERM,
// once the program catches them, ends the wait with nothing read: a half-typed line is no answer.
bool ReadLine(int fd, std::string& text) {
  text.clear();
  bool any = false;
  char c = 0;
  while (true) {
    const ssize_t n = ::read(fd, &c, 1);
    if (n < 0 && errno == EINTR && Interrupted()) {
      text.clear();
      return false;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    any = true;
    if (c == '\n') break;
    text.push_back(c);
  }
  if (!text.empty() && text.back() == '\r') text.pop_back();
  return any;
}

}  // namespace

bool ReadSecret(const std::string& prompt, std::string& text) {
  if (!::isatty(STDIN_FILENO)) return ReadLine(STDIN_FILENO, text);
  std::fprintf(stderr, "%s", prompt.c_str());
  std::fflush(stderr);
  termios saved{};
  const bool haveTerminal = ::tcgetattr(STDIN_FILENO, &saved) == 0;
  if (haveTerminal) {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    quiet.c_lflag |= ECHONL;
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  const bool read = ReadLine(STDIN_FILENO, text);
  if (haveTerminal) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
  return read;
}

bool AskOnTerminal(const std::string& prompt, std::string& reply) {
  const int fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  const ssize_t written = ::write(fd, prompt.data(), prompt.size());
  const bool read = written >= 0 && ReadLine(fd, reply);
  ::close(fd);
  return read;
}

}  // namespace qs::cli
