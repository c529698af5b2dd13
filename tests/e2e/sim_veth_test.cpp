// quillstream-sim at the far end of a veth pair, inside its own network namespace; the near end
// sends requests through quillstream-link, and tshark decodes the captured exchange as an
// independent check of the frame layouts. Skips where veth pairs, namespaces or tshark are
// missing.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "adapter/adapter_backend.h"
#include "adapter/link_backend.h"
#include "tests/support/e2e_harness.h"
#include "tests/support/pcap_recorder.h"
#include "tests/support/veth_fixture.h"

namespace qs {
namespace {

using Frame = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

Frame Request(const uint8_t* source, uint8_t type, uint8_t lengthByte, uint8_t data) {
  Frame frame(60, 0);
  std::fill(frame.begin(), frame.begin() + 6, 0xFF);
  std::copy(source, source + 6, frame.begin() + 6);
  frame[12] = 0x88;
  frame[13] = 0x7B;
  frame[14] = 1;
  frame[15] = type;
  frame[16] = lengthByte;
  frame[17] = data;
  return frame;
}

class SimVethTest : public test::VethFixture {
 protected:
  void SetUp() override {
    if (!test::OnPath("tshark")) GTEST_SKIP() << "SKIPPED: tshark is not installed";
    SetUpVeth("qs", true, "quillstream-e2e-");
    if (IsSkipped()) return;
    near_ = veth_->near();
  }

  void StartSimulator() {
    simulator_ = test::Spawn(veth_->InNamespace({sim_.string(), "--interface", veth_->far(), "-v"}),
                             {{}, work_ / "sim.out", {}});
    ASSERT_TRUE(simulator_.started());
  }

  // Sends SIGTERM and returns the exit status (-1 when it was not running).
  int StopSimulator() { return simulator_.Stop(SIGTERM); }

  std::string near_;
};

TEST_F(SimVethTest, SimulatorAnswersAPollAndTsharkDecodesTheExchange) {
  StartSimulator();
  // Capture both directions at the near end into a file for tshark.
  std::string file = (work_ / "exchange.pcap").string();
  test::PcapRecorder recorder(near_, file);
  ASSERT_TRUE(recorder.ok()) << recorder.error();

  LinkBackend backend({near_}, test::BuiltProgram("quillstream-link"));
  std::vector<std::string> names;
  ASSERT_TRUE(backend.Enumerate(names)) << backend.LastError();
  int handle = backend.Open(near_);
  ASSERT_GE(handle, 0) << backend.LastError();
  backend.InstallFilter(handle, kManagementFrameFilter, 4);
  backend.SetPromiscuous(handle, true);
  uint8_t host[6];
  ASSERT_TRUE(backend.QueryMac(handle, host));

  auto collect = [&](const Frame& request, size_t wanted, std::chrono::milliseconds resend) {
    std::vector<Frame> replies;
    auto deadline = Clock::now() + std::chrono::seconds(10);
    auto nextSend = Clock::now();
    uint8_t buffer[1514];
    size_t length = 0;
    while (replies.size() < wanted && Clock::now() < deadline) {
      if (Clock::now() >= nextSend) {
        backend.Send(handle, request.data(), request.size());
        nextSend = Clock::now() + resend;
      }
      while (backend.Receive(handle, buffer, sizeof buffer, length))
        if (length > 15 && buffer[15] == request[15] + (request[15] == 7 ? 1 : 0))
          replies.emplace_back(buffer, buffer + length);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return replies;
  };

  // The simulator needs a moment to open its end: resend the poll until the answers come.
  std::vector<Frame> polls = collect(Request(host, 7, 0, 0), 5, std::chrono::milliseconds(300));
  ASSERT_GE(polls.size(), 5u) << "no poll replies from quillstream-sim";
  for (const Frame& reply : polls) {
    EXPECT_TRUE(std::equal(host, host + 6, reply.begin()));
    EXPECT_EQ(reply[16], 22);
  }
  std::vector<Frame> stats =
      collect(Request(host, 26, 187, 0x80), 1, std::chrono::milliseconds(2000));
  ASSERT_EQ(stats.size(), 1u);
  EXPECT_EQ(stats[0][16], 187);
  std::vector<Frame> block =
      collect(Request(host, 25, 15, 0x00), 1, std::chrono::milliseconds(2000));
  ASSERT_EQ(block.size(), 1u);
  EXPECT_EQ(block[0][16], 51);
  EXPECT_EQ(block[0][17], 1);

  EXPECT_EQ(StopSimulator(), 0) << "quillstream-sim did not stop cleanly on SIGTERM";
  recorder.Finish();

  std::ifstream summary(work_ / "sim.out");
  std::string line;
  ASSERT_TRUE(std::getline(summary, line));
  EXPECT_NE(line.find("poll from"), std::string::npos) << line;
  EXPECT_NE(line.find("replies"), std::string::npos) << line;

  // tshark: one line per frame with the entry type and the entry length.
  std::string decoded = (work_ / "decoded.txt").string();
  ASSERT_EQ(test::Run({"tshark", "-r", file, "-T", "fields", "-E", "separator=,", "-e",
                       "homeplug.mehdr.metype", "-e", "homeplug.melen"},
                      {{}, decoded, {}}),
            0);
  std::ifstream in(decoded);
  std::string all;
  int pollReplies = 0, statsReplies = 0, blockReplies = 0, pollRequests = 0;
  while (std::getline(in, line)) {
    all += line + "\n";
    if (line == "0x08,22") ++pollReplies;
    if (line == "0x1a,187") ++statsReplies;  // the request claims 187 too
    if (line == "0x19,51") ++blockReplies;
    if (line == "0x07,0") ++pollRequests;
  }
  SCOPED_TRACE("tshark decoded:\n" + all);
  EXPECT_GE(pollRequests, 1);
  EXPECT_GE(pollReplies, 5);
  EXPECT_GE(statsReplies, 2);
  EXPECT_EQ(blockReplies, 1);
}

}  // namespace
}  // namespace qs
