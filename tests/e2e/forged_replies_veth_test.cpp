// A host on the segment forges replies: quillstream-sim answers at the far end of a veth pair
// while this test injects poll replies from the zero and broadcast addresses and a frame from a
// multicast address to itself at the same end. `quillstream-cli scan` on the near end must list
// only the simulated devices with the simulated local device, and never send a frame to or from
// a forged address. Skips where veth pairs cannot be created.
#include <gtest/gtest.h>
#include <pcap/pcap.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "protocol/mac_text.h"
#include "tests/support/e2e_harness.h"
#include "tests/support/veth_fixture.h"

namespace qs {
namespace {

namespace fs = std::filesystem;
using Frame = std::vector<uint8_t>;
using test::Slurp;

const Frame kZero = {0, 0, 0, 0, 0, 0};
const Frame kBroadcast = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
const Frame kGroup = {0x01, 0x00, 0x5E, 0x00, 0x00, 0x01};

// A poll reply (type 8) as a device sends it, padded to the minimum length.
Frame PollReply(const Frame& destination, const Frame& source) {
  Frame frame(destination);
  frame.insert(frame.end(), source.begin(), source.end());
  frame.insert(frame.end(), {0x88, 0x7B, 0x01, 0x08, 0x16});
  frame.resize(60, 0);
  return frame;
}

class ForgedRepliesVethTest : public test::VethFixture {
 protected:
  // The far end stays in this namespace, where the test injects its forged frames.
  void SetUp() override { SetUpVeth("qf", false, "quillstream-forged-e2e-"); }

  void TearDown() override {
    stop_ = true;
    if (forger_.joinable()) forger_.join();
    VethFixture::TearDown();
  }

  // Injects the forged frames at the far end every 5 ms until stopped, and keeps every
  // management frame that arrives there from the near end: what the program under test sent.
  void StartForger(Frame host) {
    char error[PCAP_ERRBUF_SIZE] = {};
    pcap_t* pcap = pcap_create(veth_->far().c_str(), error);
    ASSERT_NE(pcap, nullptr) << error;
    pcap_set_immediate_mode(pcap, 1);
    pcap_set_snaplen(pcap, 2048);
    ASSERT_EQ(pcap_activate(pcap), 0) << pcap_geterr(pcap);
    ASSERT_EQ(pcap_setdirection(pcap, PCAP_D_IN), 0) << pcap_geterr(pcap);
    ASSERT_EQ(pcap_setnonblock(pcap, 1, error), 0) << error;
    const std::vector<Frame> forged = {PollReply(host, kZero), PollReply(host, kBroadcast),
                                       PollReply(kBroadcast, kBroadcast),
                                       PollReply(kGroup, kGroup)};
    forger_ = std::thread([this, pcap, forged] {
      while (!stop_) {
        for (const Frame& frame : forged) pcap_inject(pcap, frame.data(), frame.size());
        pcap_pkthdr* header = nullptr;
        const u_char* data = nullptr;
        while (pcap_next_ex(pcap, &header, &data) == 1)
          if (header->caplen >= 14 && data[12] == 0x88 && data[13] == 0x7B)
            sent_.emplace_back(data, data + header->caplen);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      pcap_close(pcap);
    });
  }

  std::thread forger_;
  std::atomic<bool> stop_{false};
  std::vector<Frame> sent_;  // written by the forger thread until it is joined
};

TEST_F(ForgedRepliesVethTest, ForgedSendersNeverBecomeDevicesOrTheLocalDevice) {
  const std::string near = veth_->near();
  const std::string nearMac = Slurp("/sys/class/net/" + near + "/address");
  Frame host(6);
  ASSERT_EQ(std::sscanf(nearMac.c_str(), "%hhx:%hhx:%hhx:%hhx:%hhx:%hhx", &host[0], &host[1],
                        &host[2], &host[3], &host[4], &host[5]),
            6);
  simulator_ = test::Spawn({sim_.string(), "--interface", veth_->far()},
                           {{}, work_ / "sim.out", work_ / "sim.err"});
  ASSERT_TRUE(simulator_.started());
  StartForger(host);

  // The simulator needs a moment to open its end; until then no local device answers (exit 3).
  const fs::path out = work_ / "cli.out", err = work_ / "cli.err";
  int code = -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  do {
    code = test::Run({cli_.string(), "--interface", near, "--data-dir", (work_ / "data").string(),
                      "--scan-period", "7", "--json", "scan"},
                     {{}, out, err}, RuntimeEnvironment());
  } while (code == 3 && std::chrono::steady_clock::now() < deadline);
  stop_ = true;
  forger_.join();
  ASSERT_EQ(code, 0) << Slurp(err) << "\nsimulator: " << Slurp(work_ / "sim.err");

  const auto page = nlohmann::json::parse(Slurp(out));
  ASSERT_EQ(page["localDevices"].size(), 1u);
  EXPECT_EQ(page["localDevices"][0]["mac"], "00:50:C2:4A:10:01");
  std::set<std::string> macs;
  for (const auto& device : page["devices"]) macs.insert(device["mac"].get<std::string>());
  EXPECT_EQ(macs,
            (std::set<std::string>{"00:50:C2:4A:10:02", "00:50:C2:4A:10:03", "00:50:C2:4A:10:04",
                                   "00:50:C2:4A:10:05", "00:50:C2:4A:10:06"}));

  // Nothing went out to the zero or a group address other than broadcast, or from a group one.
  ASSERT_FALSE(sent_.empty());
  for (const Frame& frame : sent_) {
    const std::string destination = MacText(frame.data()), source = MacText(frame.data() + 6);
    EXPECT_NE(destination, "00:00:00:00:00:00") << "to " << destination << " from " << source;
    EXPECT_TRUE(destination == "FF:FF:FF:FF:FF:FF" || (frame[0] & 1) == 0)
        << "to " << destination << " from " << source;
    EXPECT_EQ(frame[6] & 1, 0) << "to " << destination << " from " << source;
    EXPECT_NE(source, "00:00:00:00:00:00");
  }
}

}  // namespace
}  // namespace qs
