// A device's rate history: a chart of its rate over the last hour, day, week or 90 days, with the
// lowest-to-highest band where points are aggregated, its fails and drops on a second axis, gaps
// where it was absent, and "Export CSV…" for the points shown. The points come from a query run
// where the history lives (the engine thread in the program); the window never waits for it and
// shows the answer to the range chosen last.
#pragma once

#include <QColor>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "desktop/history/device_history_reader.h"
#include "history/history_query.h"

class QAbstractButton;
class QChart;
class QDateTimeAxis;
class QLabel;
class QPushButton;
class QValueAxis;

namespace qs {

struct HistoryRange {
  const char* label;
  const char* objectName;
  int64_t spanMs;
};
// Last hour, day, week and 90 days, in the order of their buttons.
const std::array<HistoryRange, 4>& HistoryRanges();

class RateHistoryWindow : public QWidget {
  Q_OBJECT

 public:
  struct Source {
    // The device's points in [sinceMs, untilMs), oldest first; nothing when they cannot be read.
    std::function<DevicePoints(int64_t sinceMs, int64_t untilMs)> query;
    // Runs `job` where `query` may be called, then `done` with its answer on the window thread
    // while `context` exists (EngineHost::Run in the program).
    std::function<void(std::function<DevicePoints()> job, const QObject* context,
                       std::function<void(const DevicePoints& points)> done)>
        run;
    // The current time in unix ms.
    std::function<int64_t()> now;
  };

  // Titled with the device's name and MAC address text; asks at once for the shortest range that
  // holds data.
  RateHistoryWindow(const QString& name, const QString& macText, Source source,
                    QWidget* parent = nullptr);

  // Asks for the range at `index` of HistoryRanges() ending now.
  void ShowRange(int index);
  // Asks for the shortest range ending now that holds a measurement (the last day when none
  // does): what the window opens on.
  void ShowShortestRangeWithData();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  // The chart in the window's palette: its background, texts and grid from the palette, the
  // series' colours kept readable on it.
  void ApplyPalette();
  void Answered(uint64_t request, const DevicePoints& points);
  void Show(const std::vector<HistoryPoint>& points);
  void ExportCsv();

  Source source_;
  QChart* chart_ = nullptr;
  QDateTimeAxis* timeAxis_ = nullptr;
  QValueAxis* rateAxis_ = nullptr;
  QValueAxis* countAxis_ = nullptr;
  QLabel* status_ = nullptr;
  QPushButton* export_ = nullptr;
  std::array<QAbstractButton*, 4> rangeButtons_{};
  uint64_t requests_ = 0;  // ranges asked for; only the answer to the last one is shown
  int range_ = 1;
  int64_t sinceMs_ = 0;
  int64_t untilMs_ = 0;
  std::vector<HistoryPoint> points_;  // the points shown
  QColor rateColour_, failsColour_, dropsColour_;
};

}  // namespace qs
