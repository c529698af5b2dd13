// The metrics address: ADDRESS:PORT read strictly, loopback addresses only unless the user
// allowed any address.
#include "metrics/metrics_address.h"

#include <gtest/gtest.h>

#include <string>

namespace qs {
namespace {

// When ok is true, host and port are the expected address; otherwise host is a fragment of the
// error and port is not compared.
struct Case {
  const char* text;
  bool anyAddress;
  bool ok;
  const char* host;  // or a piece of the error
  int port;
};

TEST(MetricsAddressTest, LoopbackUnlessAnyAddressIsAllowed) {
  const Case cases[] = {
      {"127.0.0.1:9469", false, true, "127.0.0.1", 9469},
      {"127.200.3.4:0", false, true, "127.200.3.4", 0},
      {"localhost:65535", false, true, "127.0.0.1", 65535},
      {"0.0.0.0:9469", false, false, "0.0.0.0 is not a loopback address", 0},
      {"192.168.1.5:9469", false, false, "--metrics-any-address", 0},
      {"0.0.0.0:9469", true, true, "0.0.0.0", 9469},
      {"192.168.1.5:80", true, true, "192.168.1.5", 80},
      {"[::1]:9469", false, false, "IPv4 addresses only", 0},
      {"127.0.0.1", false, false, "is not ADDRESS:PORT", 0},
      {"127.0.0.1:", false, false, "is not ADDRESS:PORT", 0},
      {"127.0.0.1:65536", false, false, "is not ADDRESS:PORT", 0},
      {"127.0.0.1:+80", false, false, "is not ADDRESS:PORT", 0},
      {"127.1:80", false, false, "is not ADDRESS:PORT", 0},
      {"example.org:80", true, false, "is not ADDRESS:PORT", 0},
      {":9469", false, false, "is not ADDRESS:PORT", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + (c.anyAddress ? " any" : ""));
    MetricsAddress address;
    // No valid port is -7, so finding it again after a failed parse shows that the port was not
    // written.
    address.port = -7;
    std::string error;
    ASSERT_EQ(ParseMetricsAddress(c.text, c.anyAddress, address, error), c.ok) << error;
    if (c.ok) {
      EXPECT_EQ(address.host, c.host);
      EXPECT_EQ(address.port, c.port);
      EXPECT_EQ(MetricsAddressText(address), address.host + ":" + std::to_string(c.port));
    } else {
      EXPECT_NE(error.find(c.host), std::string::npos) << error;
      EXPECT_EQ(address.port, -7);  // untouched
    }
  }
}

}  // namespace
}  // namespace qs
