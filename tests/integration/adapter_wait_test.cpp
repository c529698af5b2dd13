// The adapters checked before any frame is sent, and a program waiting for a local device that
// appears later: on the simulated network, in virtual time.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "adapter/adapter_link.h"
#include "engine/model/device_model.h"
#include "frontend/adapter_check.h"
#include "frontend/local_device_wait.h"
#include "sim/sim_link.h"
#include "tests/support/fixture.h"
#include "tests/support/scripted_link.h"

namespace qs {
namespace {

// Drives WaitForLocalDevice and CheckAdapters against backends held in the test process and
// installed with SetAdapterBackend. For the waits, the fixture builds a simulated network with its
// single local device unplugged and hands back a reference, so that a test can change the network
// while the wait is still running. The adapter check gets a scripted backend instead, whose record
// of sent frames is read afterwards. Engine() then shows what the call left behind.
class AdapterWaitTest : public test::Fixture {
 protected:
  // One adapter, sim0, whose local device is unplugged.
  SimNetwork& InstallUnpluggedNetwork() {
    SimConfig config = DefaultSimConfig();
    config.adapters.resize(1);
    config.adapters[0].local->plugged = false;
    local_ = config.adapters[0].local->mac;
    auto backend = std::make_unique<SimBackend>(std::make_shared<SimNetwork>(config));
    // The reference is taken before the backend is moved away. The network lives on the heap, so
    // the move does not disturb it, but the reference must not outlive the network's last owner.
    SimNetwork& network = backend->Network();
    SetAdapterBackend(std::move(backend));
    return network;
  }
  StartupOptions Simulated() const {
    StartupOptions options;
    options.simulate = true;
    return options;
  }
  MacAddress local_{};
};

TEST_F(AdapterWaitTest, AMonitorWaitsUntilTheLocalDeviceIsPluggedIn) {
  SimNetwork& network = InstallUnpluggedNetwork();
  const uint64_t start = clock.NowMs();
  constexpr uint64_t kPluggedAfterMs = 25000;
  std::vector<std::string> told;
  const bool found = WaitForLocalDevice(
      Simulated(), kLocalDeviceRetryMs,
      [&] {
        // WaitForLocalDevice does not return before the device is found, so the stop question,
        // asked repeatedly during the wait, is where the device gets plugged in. Returning false
        // keeps the wait going.
        if (clock.NowMs() - start >= kPluggedAfterMs) network.SetPlugged(local_.data(), true);
        return false;
      },
      [&](const std::string& why) { told.push_back(why); });
  ASSERT_TRUE(found);
  // Found at the first try after it was plugged in, and told once why it waited.
  EXPECT_GE(clock.NowMs() - start, kPluggedAfterMs);
  EXPECT_LT(clock.NowMs() - start, kPluggedAfterMs + kLocalDeviceRetryMs + 1000);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].rfind("No local device answered on sim0: check the cable", 0), 0u) << told[0];
  EXPECT_NE(Engine().adapters[0].localPresent, 0);
}

TEST_F(AdapterWaitTest, StoppingEndsTheWait) {
  InstallUnpluggedNetwork();
  int asked = 0;
  // The device stays unplugged, so the stop question has to end this wait: it answers false three
  // times and true on the fourth call.
  EXPECT_FALSE(WaitForLocalDevice(
      Simulated(), kLocalDeviceRetryMs, [&] { return ++asked > 3; }, [](const std::string&) {}));
}

TEST_F(AdapterWaitTest, WhatKeepsTheAdaptersClosedIsNamedBeforeAnyFrame) {
  struct Case {
    const char* label;
    std::vector<std::string> named;
    bool opens;
    std::string accessProblem;
    AdapterAccess access;
    std::string problemStart;
  };
  const std::string denied = "Cannot open the network interface eth0: permission denied.";
  const Case cases[] = {
      {"opens", {}, true, "", AdapterAccess::Open, ""},
      {"missing",
       {"nosuch0"},
       true,
       "",
       AdapterAccess::Refused,
       "--interface nosuch0: no such network interface\n"},
      {"loopback",
       {"lo"},
       true,
       "",
       AdapterAccess::Refused,
       "--interface lo: not an Ethernet interface (loopback)\n"},
      {"no permission", {}, false, denied, AdapterAccess::Refused, denied},
      {"nothing opens", {}, false, "", AdapterAccess::NoneYet, ""},
  };
  for (const Case& c : cases) {
    auto backend = std::make_unique<ScriptedBackend>();
    backend->adapters.push_back({"eth0", {0x02, 0, 0, 0, 0, 1}, c.opens});
    backend->accessProblem = c.accessProblem;
    // Taken before the move so that the sent frames can still be read after the check; the next
    // turn of the loop installs another backend.
    ScriptedBackend& scripted = *backend;
    SetAdapterBackend(std::move(backend));
    StartupOptions options;
    options.interfaces = c.named;
    const AdapterCheck check = CheckAdapters(options);
    EXPECT_EQ(check.access, c.access) << c.label;
    // The text must start with problemStart, since the list of usable interfaces may follow it. An
    // empty problemStart fits any text.
    EXPECT_EQ(check.problem.rfind(c.problemStart, 0), 0u) << c.label << ": " << check.problem;
    if (c.access != AdapterAccess::Open) {
      const bool listed =
          check.problem.find("Usable interfaces: ") != std::string::npos ||
          check.problem.find("No usable wired Ethernet interface") != std::string::npos;
      EXPECT_TRUE(listed) << c.label << ": the usable interfaces are listed: " << check.problem;
    }
    EXPECT_TRUE(scripted.sent.empty()) << c.label;
    EXPECT_EQ(Engine().adapterCount, 0) << c.label << ": closed again";
  }
}

}  // namespace
}  // namespace qs
