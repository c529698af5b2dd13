// The rate trend of the Main page's optional arrows: the fitted line's rise against the least
// change that counts, the samples it needs, and the 10 minutes of samples kept per device.
#include "page_models/rate_trend.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/model/records.h"

namespace qs {
namespace {

constexpr uint64_t kMinute = 60 * 1000;

// Samples one minute apart with these rates.
std::vector<RateSample> Minutes(std::vector<double> rates) {
  std::vector<RateSample> samples;
  for (size_t i = 0; i < rates.size(); ++i) samples.push_back({1000 + i * kMinute, rates[i]});
  return samples;
}

TEST(RateTrendTest, TrendOfSamples) {
  const struct {
    const char* what;
    std::vector<RateSample> samples;
    RateTrend trend;
  } cases[] = {
      {"rising by more than 0.5 Mbps", Minutes({5, 5.3, 5.6}), RateTrend::Up},
      {"falling by more than 0.5 Mbps", Minutes({5, 4.7, 4.4}), RateTrend::Down},
      {"rising by 0.4 Mbps only", Minutes({5, 5.2, 5.4}), RateTrend::Steady},
      {"noise around a level", Minutes({8, 9, 7, 7, 9, 8}), RateTrend::Steady},
      {"85 Mbps falling by 4 Mbps is under 5 %", Minutes({85, 83, 81}), RateTrend::Steady},
      {"85 Mbps falling by 6 Mbps", Minutes({85, 82, 79}), RateTrend::Down},
      {"two samples", Minutes({1, 9}), RateTrend::None},
      {"three samples within a minute", {{0, 1}, {20000, 5}, {59999, 9}}, RateTrend::None},
      {"none", {}, RateTrend::None},
  };
  for (const auto& c : cases) EXPECT_EQ(TrendOf(c.samples), c.trend) << c.what;
}

class RateTrendRecordingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEngineState();
    ResetRateTrends();
    Engine().adapterCount = 2;
  }
  void TearDown() override {
    ResetRateTrends();
    ResetEngineState();
  }
  RemoteDevice& Device(int adapter, int slot, uint8_t last) {
    RemoteDevice& device = Engine().tables[adapter].devices[slot];
    device.mac[0] = 0x00;
    device.mac[5] = last;
    device.present = 1;
    return device;
  }
};

// Every present device of every adapter is sampled; a rate of 0 (not known) and an absent
// device are not; what is older than 10 minutes no longer counts.
TEST_F(RateTrendRecordingTest, KeepsTenMinutesOfEveryPresentDevice) {
  RemoteDevice& first = Device(0, 0, 1);
  RemoteDevice& second = Device(1, 3, 2);
  RemoteDevice& absent = Device(0, 1, 3);
  absent.present = 0;
  absent.stats.current = 5;
  // Falling for ten minutes, then level for ten: only the level part counts at the end.
  for (uint64_t minute = 0; minute <= 20; ++minute) {
    first.stats.current = minute < 10 ? 14.0 - static_cast<double>(minute) : 4.0;
    second.stats.current = minute % 2 == 0 ? 0.0 : 2.0 + static_cast<double>(minute);
    absent.stats.current = 5.0 + static_cast<double>(minute);
    RecordRateTrendSamples(100 * kMinute + minute * kMinute);
    if (minute == 9) {
      EXPECT_EQ(RateTrendOf(first.mac), RateTrend::Down);
    }
  }
  EXPECT_EQ(RateTrendOf(first.mac), RateTrend::Steady);
  EXPECT_EQ(RateTrendOf(second.mac), RateTrend::Up);
  EXPECT_EQ(RateTrendOf(absent.mac), RateTrend::None);

  // A device that goes unheard is forgotten after 10 minutes.
  first.present = 0;
  RecordRateTrendSamples(131 * kMinute);
  EXPECT_EQ(RateTrendOf(first.mac), RateTrend::None);
}

}  // namespace
}  // namespace qs
