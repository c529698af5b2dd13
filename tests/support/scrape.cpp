/*
 * Fetches a metrics page over a plain loopback socket and splits it into series. Scrape sends one
 * request, reads until the server closes the connection and returns the body, which Series turns
 * into a map. SilentClient only holds a connection open.
 */
#include "tests/support/scrape.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>

namespace qs::test {

namespace {

bool ConnectToLoopback(int fd, int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

}  // namespace

std::string Scrape(int port, int timeoutSeconds) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return {};
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
  // Whether more of the answer may still be waited for.
  const auto mayWait = [&] {
    // Without a time limit the read below simply blocks until data or the end arrives.
    if (timeoutSeconds <= 0) return true;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd ready{fd, POLLIN, 0};
    return left > 0 && ::poll(&ready, 1, static_cast<int>(left)) > 0;
  };
  std::string answer;
  // Set only when read reports the end of the stream, so a timeout or a read error discards what
  // had arrived.
  bool whole = false;
  const std::string request = "GET /metrics HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
  if (ConnectToLoopback(fd, port) &&
      ::write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
    char buffer[4096];
    while (mayWait()) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n <= 0) {
        whole = n == 0;
        break;
      }
      answer.append(buffer, static_cast<size_t>(n));
    }
  }
  ::close(fd);
  if (!whole) return {};
  const size_t body = answer.find("\r\n\r\n");
  // rfind from position 0 is a prefix test on the status line.
  if (answer.rfind("HTTP/1.1 200", 0) != 0 && answer.rfind("HTTP/1.0 200", 0) != 0) return {};
  return body == std::string::npos ? std::string() : answer.substr(body + 4);
}

SilentClient::SilentClient(int port) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  connected_ = fd_ >= 0 && ConnectToLoopback(fd_, port);
}

SilentClient::~SilentClient() {
  if (fd_ >= 0) ::close(fd_);
}

std::map<std::string, double> Series(const std::string& body) {
  std::map<std::string, double> series;
  std::istringstream lines(body);
  for (std::string line; std::getline(lines, line);) {
    // The value follows the last space, since label values may hold spaces: `a{b="x y"} 3` gives
    // the series `a{b="x y"}` with 3.
    const size_t space = line.rfind(' ');
    if (line.empty() || line[0] == '#' || space == std::string::npos) continue;
    // A series listed twice keeps its last value.
    series[line.substr(0, space)] = std::strtod(line.c_str() + space + 1, nullptr);
  }
  return series;
}

}  // namespace qs::test
