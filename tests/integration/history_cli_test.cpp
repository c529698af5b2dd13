// quillstream-cli history against a small fixture history: CSV and JSON lines of the points and
// of the summary compared with golden files, devices chosen by MAC or by database name, names
// from the device database, and bad times refused. And monitor --history on the simulated
// network: it records every cycle, and with a history file it may not write it monitors anyway.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "history/history_store.h"
#include "protocol/field_text.h"
#include "protocol/mac_text.h"
#include "store/device_database.h"
#include "tests/support/cli_fixture.h"
#include "tests/support/e2e_harness.h"
#include "tests/support/fixture.h"

namespace qs {
namespace {

constexpr int64_t kStart = 1767225600000;  // 2026-01-01 00:00 UTC
constexpr int64_t kMinute = 60 * 1000;
const MacAddress kLounge = {0x00, 0xB0, 0x52, 0x00, 0x00, 0x0A};
const MacAddress kOffice = {0x00, 0xB0, 0x52, 0x00, 0x00, 0x0B};
const MacAddress kUnnamed = {0x00, 0xB0, 0x52, 0x00, 0x00, 0x0C};

std::string Golden(const std::string& name) {
  return test::Slurp(std::filesystem::path(QS_TEST_SOURCE_DIR) / "tests/golden" / name);
}

class HistoryCliTest : public test::Fixture {
 protected:
  void SetUp() override {
    test::Fixture::SetUp();
    program_ = test::BuiltProgram("quillstream-cli");
    if (program_.empty()) GTEST_SKIP() << "quillstream-cli is not built";
    // Twenty minutes, a cycle a minute: the lounge device throughout, the office one away from
    // minute 5 to 11, the third one (not in the database) from minute 10.
    HistoryStore store;
    ASSERT_EQ(store.Open(kHistoryFileName, HistoryStore::Access::ReadWrite), HistoryProblem::None);
    for (int minute = 0; minute < 20; ++minute) {
      HistoryCycle cycle;
      cycle.timeMs = kStart + minute * kMinute + 500;
      cycle.nicMac = {0x02, 0, 0, 0, 0, 1};
      cycle.localAverage = 11;
      const double lounge = 12 + (minute % 4) * 0.25;
      cycle.devices.push_back(
          {kLounge, lounge, 12, 12.75, static_cast<uint32_t>(minute / 5), 0, 0, 1});
      if (minute < 5 || minute >= 12) cycle.devices.push_back({kOffice, 7.5, 7.5, 7.5, 0, 1, 0, 1});
      if (minute >= 10) cycle.devices.push_back({kUnnamed, 3.1, 3.1, 3.1, 2, 2, 0, 2});
      ASSERT_EQ(store.Record(cycle), HistoryProblem::None);
    }
    for (const auto& [mac, name] : {std::pair{kLounge, "Lounge"}, {kOffice, "Office, upstairs"}}) {
      const int position = AppendEntry(mac.data());
      SetFieldText(Database().entries[position - 1].name, name);
    }
    SaveDatabase();
  }

  // history with `args`, over the fixture's half hour unless they name their own times.
  test::Outcome History(std::vector<std::string> args) {
    std::vector<std::string> all = {program_.string(), "--data-dir", scratch.string(), "history"};
    for (const auto& [option, time] :
         {std::pair{"--since", "2026-01-01T00:00Z"}, {"--until", "2026-01-01T00:30Z"}}) {
      if (std::find(args.begin(), args.end(), option) != args.end()) continue;
      all.push_back(option);
      all.push_back(time);
    }
    all.insert(all.end(), args.begin(), args.end());
    return test::RunCollecting(all);
  }

  std::filesystem::path program_;
};

TEST_F(HistoryCliTest, PointsAndSummaryAsCsvAndJsonMatchTheGoldenFiles) {
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"--csv"}, "history_points.csv"},
      {{"--json"}, "history_points.jsonl"},
      {{"--summary", "--csv"}, "history_summary.csv"},
      {{"--summary", "--json"}, "history_summary.jsonl"},
  };
  for (const auto& [args, golden] : cases) {
    const test::Outcome run = History(args);
    EXPECT_EQ(run.code, 0) << golden << ": " << run.err;
    EXPECT_EQ(run.out, Golden(golden)) << golden;
  }
}

TEST_F(HistoryCliTest, ADeviceIsChosenByMacOrByName) {
  const test::Outcome byName = History({"Office, upstairs", "--csv"});
  const test::Outcome byMac = History({"00:b0:52:00:00:0b", "--csv"});
  EXPECT_EQ(byName.code, 0) << byName.err;
  EXPECT_EQ(byName.out, byMac.out);
  EXPECT_NE(
      byName.out.find("2026-01-01T00:05:00.500Z,00:B0:52:00:00:0B,\"Office, upstairs\",,,,,,0"),
      std::string::npos)
      << byName.out;
  EXPECT_EQ(byName.out.find("00:B0:52:00:00:0A"), std::string::npos);
  // The summary of one device, as a table.
  const test::Outcome table = History({"Lounge", "--summary"});
  EXPECT_EQ(table.code, 0) << table.err;
  EXPECT_NE(table.out.find("00:B0:52:00:00:0A  Lounge"), std::string::npos) << table.out;
  EXPECT_NE(table.out.find("100.0 %"), std::string::npos) << table.out;
}

TEST_F(HistoryCliTest, BadInputIsRefusedWithAReason) {
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* says;
  };
  const Case cases[] = {
      {{"Kitchen"}, 1, "neither a MAC address nor the name of a device"},
      {{"--since", "yesterday"}, 2, "\"yesterday\" is not a time"},
      {{"--until", "2025-12-31"}, 2, "--since must come before --until"},
      {{"00:B0:52:00:00:99"}, 1, "00:B0:52:00:00:99 is neither in the database nor in the link"},
      {{"--csv", "--json"}, 2, "--csv and --json cannot be used together"},
  };
  for (const Case& c : cases) {
    const test::Outcome run = History(c.args);
    EXPECT_EQ(run.code, c.code) << c.says;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
  std::filesystem::remove(kHistoryFileName);
  const test::Outcome none = History({});
  EXPECT_EQ(none.code, 1);
  EXPECT_NE(none.err.find("no link history has been recorded"), std::string::npos) << none.err;
}

class MonitorHistoryTest : public test::CliFixture {
 protected:
  MonitorHistoryTest() : CliFixture("quillstream-history-") {}
};

TEST_F(MonitorHistoryTest, MonitorWithHistoryRecordsEveryCycle) {
  const test::Outcome run = Sim({"monitor", "--cycles", "3", "--history"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_TRUE(run.err.empty()) << run.err;
  const test::Outcome summary = Sim({"--json", "history", "--summary"});
  ASSERT_EQ(summary.code, 0) << summary.err;
  // The five simulated devices, under the names the scan gave them, present in every cycle.
  std::vector<nlohmann::json> lines;
  size_t start = 0;
  for (size_t end; (end = summary.out.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(nlohmann::json::parse(summary.out.substr(start, end - start)));
  ASSERT_EQ(lines.size(), 5u) << summary.out;
  for (const nlohmann::json& line : lines) {
    EXPECT_EQ(line["availability"], 100.0) << line;
    EXPECT_EQ(line["cycles"], 3) << line;  // the last one written on the way out
    EXPECT_GT(line["medianRateMbps"].get<double>(), 0) << line;
    EXPECT_EQ(line["name"].get<std::string>().rfind("Device ", 0), 0u) << line;
  }
}

TEST_F(MonitorHistoryTest, AHistoryFileTheUserCannotWriteOnlyPausesRecording) {
  if (geteuid() != 0) GTEST_SKIP() << "SKIPPED: running as another user (uid 65534) needs root";
  if (!test::OnPath("setpriv")) GTEST_SKIP() << "SKIPPED: setpriv is not installed";
  ASSERT_EQ(Sim({"monitor", "--cycles", "1", "--history"}).code, 0);
  const std::filesystem::path history = data_ / kHistoryFileName;
  const std::string before = test::Slurp(history);
  ASSERT_FALSE(before.empty());
  // The folders become the other user's; so does the history file, private but read-only.
  std::filesystem::permissions(history, std::filesystem::perms::owner_read);
  ASSERT_EQ(::chown(history.c_str(), 65534, 65534), 0);
  std::filesystem::permissions(root_, std::filesystem::perms::others_exec,
                               std::filesystem::perm_options::add);
  std::filesystem::remove(data_ / "quillstream.lock");  // root's; the user makes their own
  for (const std::filesystem::path& folder : {data_, runtime_})
    ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chown((data_ / "Quillstream Utility.data").c_str(), 65534, 65534), 0);

  const test::Outcome run = SimAsNobody({"monitor", "--cycles", "3", "--history"});
  EXPECT_EQ(run.code, 0) << run.err;
  const std::string told =
      "Problem Occurred: " + HistoryProblemText(HistoryProblem::ReadOnly) + "\n";
  EXPECT_NE(run.err.find(told), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find(told), run.err.rfind(told)) << "told more than once: " << run.err;
  // Three cycles were monitored; the history is as it was.
  EXPECT_NE(run.out.find("Device 5"), std::string::npos) << run.out;
  EXPECT_TRUE(test::Slurp(history) == before);
}

}  // namespace
}  // namespace qs
