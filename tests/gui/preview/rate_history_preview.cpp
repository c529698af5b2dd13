// Shows the rate history window over a made-up week of one device, for the README's screenshot
// (scripts/screenshots.sh): evening dips with a wider band and a few fails and drops, and eight
// hours three days ago when the device was unplugged. The same points every run.
//   rate_history_preview [RANGE]   RANGE: 0 last hour, 1 last day, 2 last week (default), 3 90 days
#include <QApplication>
#include <QDateTime>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "desktop/history/rate_history_window.h"
#include "desktop/sheet/screen_room.h"
#include "history/history_query.h"

namespace {

constexpr int64_t kMinute = 60 * 1000;
constexpr int64_t kHour = 60 * kMinute;
constexpr int64_t kDay = 24 * kHour;

// How busy the mains are at this time of day: 0 at night, 1 at the evening's peak (19:00).
double Evening(int64_t timeMs) {
  const double hour = static_cast<double>(timeMs % kDay) / static_cast<double>(kHour);
  return std::exp(-std::pow((hour - 19.0) / 2.5, 2.0));
}

std::vector<qs::HistoryPoint> MadeUpHistory(int64_t nowMs, int64_t sinceMs, int64_t untilMs) {
  const int64_t span = untilMs - sinceMs;
  const bool aggregated = span > kDay;
  const int64_t step = !aggregated ? 10 * 1000 : span <= 7 * kDay ? 5 * kMinute : kHour;
  const int64_t gapFrom = nowMs - 3 * kDay - 9 * kHour, gapTo = gapFrom + 8 * kHour;
  std::vector<qs::HistoryPoint> points;
  bool inGap = false;
  for (int64_t t = sinceMs - sinceMs % step + step; t < untilMs; t += step) {
    if (t >= gapFrom && t < gapTo) {
      if (!inGap) points.push_back({t, 0, 0, 0, 0, 0, 0, false});
      inGap = true;
      continue;
    }
    inGap = false;
    const double busy = Evening(t);
    const double wobble = 0.3 * std::sin(static_cast<double>(t) / (2.3 * kHour));
    const double rate = 12.4 - 4.5 * busy + wobble;
    const double spread = aggregated ? 0.6 + 2.6 * busy : 0.0;
    const auto fails = static_cast<uint32_t>(std::lround(3.0 * busy * busy));
    const auto drops = static_cast<uint32_t>(std::lround(1.4 * busy * busy * busy));
    points.push_back({t, rate, rate - spread, rate + spread * 0.6, fails, drops,
                      aggregated ? static_cast<int>(step / 7000) : 1, aggregated});
  }
  return points;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const int range = argc > 1 ? std::atoi(argv[1]) : 2;
  // A fixed "now" (a Wednesday, 21:30 UTC), so the picture is the same every run.
  const int64_t now = QDateTime::fromString(QStringLiteral("2026-12-16T21:30:00Z"), Qt::ISODate)
                          .toMSecsSinceEpoch();
  qs::RateHistoryWindow::Source source{
      [now](int64_t since, int64_t until) { return MadeUpHistory(now, since, until); },
      [](auto job, const QObject*, auto done) { done(job()); }, [now] { return now; }};
  qs::RateHistoryWindow window(QStringLiteral("Living room"), QStringLiteral("00:B0:52:00:00:02"),
                               std::move(source));
  window.resize(QSize(900, 520).boundedTo(qs::ScreenRoom(window)));
  if (range >= 0 && range < static_cast<int>(qs::HistoryRanges().size())) window.ShowRange(range);
  window.show();
  return QApplication::exec();
}
