// Scraping a metrics endpoint over loopback as Prometheus does: one HTTP GET of /metrics, and the
// text read into its series.
#pragma once

#include <map>
#include <string>

namespace qs::test {

// The body of GET http://127.0.0.1:PORT/metrics; empty when the request failed or the answer was
// not 200. With `timeoutSeconds` an answer that has not arrived whole by then counts as failed.
std::string Scrape(int port, int timeoutSeconds = 0);

// A client that connects to 127.0.0.1:PORT and sends nothing until it is destroyed.
class SilentClient {
 public:
  explicit SilentClient(int port);
  ~SilentClient();
  SilentClient(const SilentClient&) = delete;
  SilentClient& operator=(const SilentClient&) = delete;
  bool Connected() const { return connected_; }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

// Every sample line of a Prometheus text body: the series ("name{labels}") and its value.
std::map<std::string, double> Series(const std::string& body);

}  // namespace qs::test
