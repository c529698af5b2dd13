/*
 * Splits the text at its last colon, checks the port and then the host, and explains a refusal in
 * a full sentence. The result is built in a local copy, so the caller's address changes only when
 * everything passed.
 */
#include "metrics/metrics_address.h"

#include <arpa/inet.h>
#include <netinet/in.h>

namespace qs {

namespace {

// A decimal port number 0 to 65535, digits only.
bool ParsePort(const std::string& text, int& port) {
  // Five digits keep the value at 99999 or below, well within an int, before the range test.
  if (text.empty() || text.size() > 5) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value > 65535) return false;
  port = value;
  return true;
}

// Fills host and loopback from a numeric IPv4 address or "localhost".
bool ParseHost(const std::string& text, MetricsAddress& address) {
  if (text == "localhost") {
    address.host = "127.0.0.1";
    address.loopback = true;
    return true;
  }
  in_addr v4{};
  // inet_pton takes dotted numbers only, so a host name is refused without any lookup.
  if (inet_pton(AF_INET, text.c_str(), &v4) != 1) return false;
  address.host = text;
  address.loopback = (ntohl(v4.s_addr) >> 24) == 127;
  return true;
}

}  // namespace

bool ParseMetricsAddress(const std::string& text, bool anyAddress, MetricsAddress& address,
                         std::string& error) {
  MetricsAddress parsed;
  const size_t colon = text.rfind(':');
  // rfind limited to position 0 tests just the first character, so "[::1]:9469" gets this message,
  // not the general one.
  if (text.rfind('[', 0) == 0) {
    error = "\"" + text + "\": the metrics are served on IPv4 addresses only, such as " +
            kDefaultMetricsAddress;
    return false;
  }
  if (colon == std::string::npos || !ParsePort(text.substr(colon + 1), parsed.port) ||
      !ParseHost(text.substr(0, colon), parsed)) {
    error = "\"" + text +
            "\" is not ADDRESS:PORT (an IPv4 address or localhost, then a port number), such "
            "as " +
            kDefaultMetricsAddress;
    return false;
  }
  if (!parsed.loopback && !anyAddress) {
    error = parsed.host +
            " is not a loopback address; the metrics have no password and would be open to "
            "every computer that reaches it. Add --metrics-any-address to serve them there.";
    return false;
  }
  address = parsed;
  return true;
}

std::string MetricsAddressText(const MetricsAddress& address, int port) {
  return address.host + ":" + std::to_string(port >= 0 ? port : address.port);
}

}  // namespace qs
