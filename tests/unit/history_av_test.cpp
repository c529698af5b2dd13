// The link history of HomePlug AV devices: their TX and RX rates kept beside the one rate, in raw
// samples and in buckets, the median RX rate in the summary, and a file of the first schema
// brought up to date with its 1.0 rows reading as before.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "history/history_query.h"
#include "history/history_schema.h"
#include "history/history_store.h"
#include "history/history_summary.h"
#include "tests/support/fixture.h"

namespace qs {
namespace {

constexpr int64_t kStart = 1767225600000;  // 2026-01-01 00:00 UTC, a whole hour
constexpr int64_t kMinute = 60 * 1000;
const MacAddress kOneZero = {0x00, 0x50, 0xC2, 0x00, 0x00, 0x0A};
const MacAddress kAv = {0x00, 0xB0, 0x52, 0xAA, 0x00, 0x02};

// A cycle with a 1.0 device at 12 Mbps and an AV device at `tx`/`rx`.
HistoryCycle MixedCycle(int64_t timeMs, double tx, double rx) {
  HistoryCycle cycle;
  cycle.timeMs = timeMs;
  cycle.nicMac = {0x02, 0, 0, 0, 0, 1};
  HistorySample oneZero, av;
  oneZero.device = kOneZero;
  oneZero.rate = oneZero.lowest = oneZero.highest = 12;
  av.device = kAv;
  av.rate = av.lowest = av.highest = tx;
  cycle.devices = {oneZero, av};
  cycle.avRates = {{kAv, tx, rx}};
  return cycle;
}

class HistoryAvTest : public test::Fixture {
 protected:
  HistoryStore store;
};

TEST_F(HistoryAvTest, AvRatesAreKeptRawAndInBuckets) {
  ASSERT_EQ(store.Open(kHistoryFileName, HistoryStore::Access::ReadWrite), HistoryProblem::None);
  const double tx[] = {400, 420, 440}, rx[] = {300, 310, 350};
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(store.Record(MixedCycle(kStart + i * kMinute, tx[i], rx[i])), HistoryProblem::None);

  const std::vector<HistoryAvPoint> raw = QueryDeviceAvRates(store, kAv, kStart, kStart + kHourMs);
  ASSERT_EQ(raw.size(), 3u);
  EXPECT_EQ(raw[1].timeMs, kStart + kMinute);
  EXPECT_EQ(raw[1].txRate, 420);
  EXPECT_EQ(raw[1].rxRate, 310);
  EXPECT_EQ(QueryDeviceHistory(store, kAv, kStart, kStart + kHourMs)[1].rate, 420);
  EXPECT_TRUE(QueryDeviceAvRates(store, kOneZero, kStart, kStart + kHourMs).empty());

  // A week's span reads the 5-minute bucket: the means.
  const std::vector<HistoryAvPoint> bucket =
      QueryDeviceAvRates(store, kAv, kStart + kHourMs - 7 * kDayMs, kStart + kHourMs);
  ASSERT_EQ(bucket.size(), 1u);
  EXPECT_EQ(bucket[0].timeMs, kStart);
  EXPECT_DOUBLE_EQ(bucket[0].txRate, 420);
  EXPECT_DOUBLE_EQ(bucket[0].rxRate, 320);

  std::vector<HistorySummary> summaries = SummariseHistory(store, kStart, kStart + kHourMs);
  ASSERT_EQ(summaries.size(), 2u);
  const HistorySummary& oneZero = summaries[0].device == kOneZero ? summaries[0] : summaries[1];
  const HistorySummary& av = summaries[0].device == kAv ? summaries[0] : summaries[1];
  EXPECT_FALSE(oneZero.medianRxRate.has_value());
  ASSERT_TRUE(av.medianRxRate.has_value());
  EXPECT_EQ(*av.medianRxRate, 310);
  EXPECT_EQ(av.medianRate, 420);
}

TEST_F(HistoryAvTest, AFileOfTheFirstSchemaIsBroughtUpToDate) {
  // A file as the first schema left it, with one 1.0 sample and its buckets.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(kHistoryFileName, &db), SQLITE_OK);
  int error = SQLITE_OK;
  const std::vector<HistoryMigration> first(HistoryMigrations().begin(),
                                            HistoryMigrations().begin() + 1);
  ASSERT_EQ(MigrateHistorySchema(db, first, error), MigrationOutcome::Done);
  const std::string insert =
      "INSERT INTO adapters VALUES (1, 0, '02:00:00:00:00:01');"
      "INSERT INTO devices VALUES (1, '00:50:C2:00:00:0A');"
      "INSERT INTO cycles VALUES (" +
      std::to_string(kStart) + ", 1, 12, 0, 0);" + "INSERT INTO samples VALUES (" +
      std::to_string(kStart) + ", 1, 1, 12, 11, 13, 0, 0, 0, 1);" +
      "INSERT INTO five_minute VALUES (" + std::to_string(kStart) + ", 1, 1, 12, 12, 12, 0, 0);";
  ASSERT_EQ(sqlite3_exec(db, insert.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  ::chmod(kHistoryFileName, 0600);

  ASSERT_EQ(store.Open(kHistoryFileName, HistoryStore::Access::ReadWrite), HistoryProblem::None);
  const std::vector<HistoryPoint> old = QueryDeviceHistory(store, kOneZero, kStart, kStart + 1);
  ASSERT_EQ(old.size(), 1u);
  EXPECT_EQ(old[0].rate, 12);
  EXPECT_TRUE(QueryDeviceAvRates(store, kOneZero, kStart, kStart + 1).empty());
  // Recorded into: the old 1.0 bucket grows as before, the AV device gets its rates.
  ASSERT_EQ(store.Record(MixedCycle(kStart + kMinute, 400, 300)), HistoryProblem::None);
  const int64_t weekAgo = kStart + kHourMs - 7 * kDayMs;
  const std::vector<HistoryPoint> bucket =
      QueryDeviceHistory(store, kOneZero, weekAgo, kStart + kHourMs);
  ASSERT_FALSE(bucket.empty());
  EXPECT_EQ(bucket[0].samples, 2);
  EXPECT_EQ(QueryDeviceAvRates(store, kAv, weekAgo, kStart + kHourMs)[0].rxRate, 300);
}

}  // namespace
}  // namespace qs
