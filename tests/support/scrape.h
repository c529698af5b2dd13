// Scraping a metrics endpoint over loopback as Prometheus does: one HTTP GET of /metrics, and the
// text read into its series.
#pragma once

#include <map>
#include <string>

namespace qs::test {

// The body of GET http://127.0.0.1:PORT/metrics; empty when the request failed or the answer was
// not 200.
std::string Scrape(int port);

// Every sample line of a Prometheus text body: the series ("name{labels}") and its value.
std::map<std::string, double> Series(const std::string& body);

}  // namespace qs::test
