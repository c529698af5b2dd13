// The address the metrics endpoint listens on: "ADDRESS:PORT" with an IPv4 address or
// "localhost" (the web server prometheus-cpp uses is built without IPv6). Only loopback
// addresses are taken unless the user allowed any address, since the endpoint has no
// authentication.
#pragma once

#include <string>

namespace qs {

constexpr char kDefaultMetricsAddress[] = "127.0.0.1:9469";

struct MetricsAddress {
  std::string host;  // numeric: "127.0.0.1"
  int port = 0;      // 0: any free port
  bool loopback = false;
};

// Reads `text` into `address`. False, with `error` saying why (naming the text), for a text that
// is not ADDRESS:PORT or, without `anyAddress`, for an address that is not a loopback address.
bool ParseMetricsAddress(const std::string& text, bool anyAddress, MetricsAddress& address,
                         std::string& error);

// "127.0.0.1:9469"; with `port` in place of the address's port when given.
std::string MetricsAddressText(const MetricsAddress& address, int port = -1);

}  // namespace qs
