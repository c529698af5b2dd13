// faifa, a HomePlug 1.0 client nobody here wrote, on the near end of a veth pair queries
// quillstream-sim at the far end (in its own network namespace) with the parameters-and-statistics
// request, the channel estimation request and, twice, the network statistics request, which faifa
// sends with the action bit clear: read, then clear. What faifa prints of our answers is checked,
// and tshark decodes the captured exchange with no malformed or warning mark on our frames. Skips
// where faifa, tshark, stdbuf, veth pairs or namespaces are missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "protocol/mac_text.h"
#include "sim/sim_config.h"
#include "tests/support/e2e_harness.h"
#include "tests/support/pcap_recorder.h"
#include "tests/support/veth_fixture.h"

namespace qs {
namespace {

using Frame = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

// One frame faifa received and printed: its "Frame: 0x.. (...)" line, the decoded field lines and
// the bytes of its hex dump (faifa -v).
struct FaifaDump {
  std::string frame;
  std::vector<std::string> fields;
  Frame bytes;
};

// The blocks faifa prints for what it receives: "Dump:", the frame line, field lines, "Binary
// Data, N bytes" and rows "00000016: 01 0E ...", up to an empty line.
std::vector<FaifaDump> ReceivedDumps(const std::string& output) {
  std::vector<FaifaDump> dumps;
  std::istringstream in(output);
  std::string line;
  bool inDump = false, inHex = false;
  while (std::getline(in, line)) {
    if (line == "Dump:") {
      dumps.emplace_back();
      inDump = true;
      inHex = false;
    } else if (!inDump) {
      continue;
    } else if (line.empty()) {
      inDump = false;
    } else if (dumps.back().frame.empty()) {
      dumps.back().frame = line;
    } else if (line.rfind("Binary Data", 0) == 0) {
      inHex = true;
    } else if (inHex && line.size() > 10 && line[8] == ':') {
      std::istringstream row(line.substr(9));
      std::string hex;
      while (row >> hex)
        dumps.back().bytes.push_back(static_cast<uint8_t>(std::stoul(hex, nullptr, 16)));
    } else {
      dumps.back().fields.push_back(line);
    }
  }
  return dumps;
}

std::vector<FaifaDump> OfFrame(const std::vector<FaifaDump>& dumps, const std::string& frame) {
  std::vector<FaifaDump> matching;
  for (const FaifaDump& dump : dumps)
    if (dump.frame == frame) matching.push_back(dump);
  return matching;
}

MacAddress SourceOf(const Frame& frame) {
  MacAddress mac{};
  if (frame.size() >= 12) std::copy(frame.begin() + 6, frame.begin() + 12, mac.begin());
  return mac;
}
uint16_t Le16(const Frame& frame, size_t at) {
  return static_cast<uint16_t>(frame.at(at) | frame.at(at + 1) << 8);
}
uint16_t Be16(const Frame& frame, size_t at) {
  return static_cast<uint16_t>(frame.at(at) << 8 | frame.at(at + 1));
}
// A 16-bit field read as faifa reads it: in this machine's byte order.
uint16_t HostOrder(const Frame& frame, size_t at) {
  uint16_t value = 0;
  std::memcpy(&value, frame.data() + at, sizeof value);
  return value;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

class FaifaVethTest : public test::VethFixture {
 protected:
  void SetUp() override {
    for (const char* tool : {"faifa", "tshark", "stdbuf"})
      if (!test::OnPath(tool)) GTEST_SKIP() << "SKIPPED: " << tool << " is not installed";
    SetUpVeth("qf", true, "quillstream-faifa-");
  }

  // quillstream-sim on the far end with `config`; true once it says it is answering.
  bool StartSimulator(const SimConfig& config) {
    std::ofstream(work_ / "network.json") << FormatSimConfig(config);
    simulator_ =
        test::Spawn(veth_->InNamespace({sim_.string(), "--interface", veth_->far(), "--config",
                                        (work_ / "network.json").string(), "-v"}),
                    {{}, work_ / "sim.out", work_ / "sim.err"});
    return WaitFor(work_ / "sim.err", "quillstream-sim: local device", 1);
  }

  // Whether `file` holds `text` at least `times` times within 20 seconds.
  static bool WaitFor(const std::filesystem::path& file, const std::string& text, size_t times) {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
      if (Count(test::Slurp(file), text) >= times) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
};

TEST_F(FaifaVethTest, FaifaDecodesTheAnswersToItsHomePlug10Requests) {
  SimConfig config = DefaultSimConfig();
  SimDeviceConfig& local = *config.adapters[0].local;
  local.fails = 0x0203;
  local.drops = 0x0405;
  ASSERT_TRUE(StartSimulator(config)) << test::Slurp(work_ / "sim.err");
  test::PcapRecorder recorder(veth_->near(), work_ / "exchange.pcap");
  ASSERT_TRUE(recorder.ok()) << recorder.error();

  // faifa's menu reads the entry types in hexadecimal and sends each one a second after the last;
  // 0xFFFF ends the menu, after which faifa keeps listening until it is stopped. Its output is
  // made line-buffered so that stopping it loses nothing.
  std::ofstream(work_ / "faifa.in") << "07\n00\n1a\n1a\nffff\n";
  test::Process faifa = test::Spawn({"stdbuf", "-oL", "faifa", "-i", veth_->near(), "-m", "-v"},
                                    {work_ / "faifa.in", work_ / "faifa.out", work_ / "faifa.err"});
  ASSERT_TRUE(faifa.started());
  // The fifth menu comes a second after the last request.
  const bool done = WaitFor(work_ / "faifa.out", "Supported HomePlug AV frames", 5);
  faifa.Stop(SIGTERM);
  recorder.Finish();
  const std::string output = test::Slurp(work_ / "faifa.out");
  ASSERT_TRUE(done) << output << test::Slurp(work_ / "faifa.err");
  SCOPED_TRACE("faifa printed:\n" + output);
  const std::vector<FaifaDump> dumps = ReceivedDumps(output);

  // Parameters and statistics: every device on the mains and the local device answer.
  std::vector<FaifaDump> statistics =
      OfFrame(dumps, "Frame: 0x08 (Parameters and Statistics Confirm)");
  ASSERT_EQ(statistics.size(), 6u);
  std::vector<MacAddress> answered;
  for (const FaifaDump& dump : statistics) answered.push_back(SourceOf(dump.bytes));
  for (const SimDeviceConfig& remote : config.remotes)
    EXPECT_NE(std::find(answered.begin(), answered.end(), remote.mac), answered.end())
        << MacText(remote.mac.data());
  auto fromLocal = std::find_if(statistics.begin(), statistics.end(), [&](const FaifaDump& dump) {
    return SourceOf(dump.bytes) == local.mac;
  });
  ASSERT_NE(fromLocal, statistics.end());
  const FaifaDump& own = *fromLocal;
  ASSERT_GE(own.bytes.size(), 39u);
  EXPECT_EQ(own.bytes[16], 22);
  EXPECT_EQ(Be16(own.bytes, 17 + 4), local.fails);
  // faifa reads the counters in this machine's byte order; the field is found where it belongs.
  EXPECT_NE(std::find(own.fields.begin(), own.fields.end(),
                      "Tx FAIL counter: " + std::to_string(HostOrder(own.bytes, 17 + 4))),
            own.fields.end());

  // Channel estimation: the devices on the mains answer with a 14-byte tone map.
  std::vector<FaifaDump> estimates = OfFrame(dumps, "Frame: 0x01 (Channel Estimation Confirm)");
  ASSERT_EQ(estimates.size(), config.remotes.size());
  for (const FaifaDump& dump : estimates) {
    ASSERT_GE(dump.bytes.size(), 31u);
    EXPECT_NE(config.remotes.end(), std::find_if(config.remotes.begin(), config.remotes.end(),
                                                 [&](const SimDeviceConfig& remote) {
                                                   return remote.mac == SourceOf(dump.bytes);
                                                 }));
    EXPECT_EQ(dump.bytes[16], 14);
    EXPECT_EQ(dump.bytes[19], 1);  // receive tone map index
  }

  // Network statistics, twice with the action bit clear: the counters, then zero after the clear.
  std::vector<FaifaDump> network = OfFrame(dumps, "Frame: 0x1A (Basic Network Statistics Confirm)");
  ASSERT_EQ(network.size(), 2u);
  const Frame& first = network[0].bytes;
  const Frame& second = network[1].bytes;
  ASSERT_GE(first.size(), 204u);
  ASSERT_GE(second.size(), 204u);
  EXPECT_EQ(SourceOf(first), local.mac);
  EXPECT_EQ(first[16], 187);
  EXPECT_EQ(Le16(first, 20), local.fails);
  EXPECT_EQ(Le16(first, 22), local.drops);
  EXPECT_EQ(Le16(second, 20), 0);
  EXPECT_EQ(Le16(second, 22), 0);
  for (size_t i = 0; i < config.remotes.size(); ++i) {
    const size_t entry = 24 + 12 * i;
    EXPECT_EQ(Le16(first, entry + 8), config.remotes[i].fails);
    EXPECT_EQ(Le16(first, entry + 10), config.remotes[i].drops);
    EXPECT_EQ(Le16(second, entry + 8), 0);
    EXPECT_EQ(Le16(second, entry + 10), 0);
    // The station and its rate stay.
    EXPECT_TRUE(
        std::equal(first.begin() + entry, first.begin() + entry + 8, second.begin() + entry));
  }
  EXPECT_EQ(Count(test::Slurp(work_ / "sim.out"), "network statistics request and clear"), 2u);

  // tshark: our frames (faifa's come from the broadcast address) with type, length, the fields
  // faifa does not decode, and any expert mark or malformed sign.
  const std::filesystem::path decoded = work_ / "decoded.txt";
  ASSERT_EQ(test::Run({"tshark",
                       "-r",
                       (work_ / "exchange.pcap").string(),
                       "-Y",
                       "homeplug && eth.src != ff:ff:ff:ff:ff:ff",
                       "-T",
                       "fields",
                       "-E",
                       "separator=,",
                       "-e",
                       "homeplug.mehdr.metype",
                       "-e",
                       "homeplug.melen",
                       "-e",
                       "homeplug.cer.rxtmi",
                       "-e",
                       "homeplug.ns.fails_robo",
                       "-e",
                       "_ws.expert.severity",
                       "-e",
                       "_ws.malformed"},
                      {{}, decoded, {}}),
            0);
  std::istringstream lines(test::Slurp(decoded));
  std::string line;
  std::vector<std::string> rows;
  while (std::getline(lines, line)) rows.push_back(line);
  SCOPED_TRACE("tshark decoded:\n" + test::Slurp(decoded));
  EXPECT_EQ(std::count(rows.begin(), rows.end(), "0x08,22,,,,"), 6);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), "0x01,14,1,,,"), 5);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), "0x1a,187,," + std::to_string(local.fails) + ",,"),
            1);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), "0x1a,187,,0,,"), 1);
  EXPECT_EQ(rows.size(), 13u);
}

}  // namespace
}  // namespace qs
