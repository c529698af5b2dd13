#include "desktop/history/rate_history_window.h"

#include <QAreaSeries>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QEvent>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <memory>

#include "desktop/desktop_services/file_chooser.h"
#include "desktop/history/history_csv.h"
#include "desktop/history/history_series.h"
#include "desktop/sheet/screen_room.h"
#include "desktop/text/latin1_text.h"
#include "desktop/theme/readable_colour.h"
#include "platform/safe_file.h"
#include "platform/user_notice.h"

namespace qs {

namespace {

constexpr int64_t kHourMs = 3600 * 1000;
constexpr int kDefaultRange = 1;  // the last day, when nothing was recorded at all
// The chart as the window opens with it, and the smallest it gets on a small screen.
constexpr QSize kChartUsual(640, 360);
constexpr QSize kChartSmallest(320, 180);

// Whether any point in [sinceMs, untilMs) holds a measurement.
bool HoldsData(const std::vector<HistoryPoint>& points, int64_t sinceMs, int64_t untilMs) {
  return std::any_of(points.begin(), points.end(), [&](const HistoryPoint& point) {
    return point.samples > 0 && point.timeMs >= sinceMs && point.timeMs < untilMs;
  });
}

// The series' colours on a light background; ApplyPalette keeps them readable on the window's.
const QColor kRateColour(0x1f, 0x5f, 0xbf);
const QColor kFailsColour(0xc0, 0x30, 0x30);
const QColor kDropsColour(0xe0, 0x90, 0x10);

// Time labels that suit a range: times of day up to a day, the day with it for a week, dates
// beyond.
QString TimeFormat(int64_t spanMs) {
  if (spanMs <= 24 * kHourMs) return QStringLiteral("HH:mm");
  if (spanMs <= 7 * 24 * kHourMs) return QStringLiteral("ddd HH:mm");
  return QStringLiteral("d MMM");
}

// Adds the lines of one kind, the legend showing the first only.
void AddLines(QChart* chart, const std::vector<std::vector<ChartPoint>>& lines, const char* name,
              const QString& legend, const QPen& pen, QAbstractAxis* timeAxis,
              QAbstractAxis* valueAxis) {
  bool first = true;
  for (const std::vector<ChartPoint>& line : lines) {
    auto* series = new QLineSeries;
    series->setObjectName(QString::fromLatin1(name));
    series->setName(legend);
    series->setPen(pen);
    for (const ChartPoint& point : line) series->append(point.timeMs, point.value);
    // A lone point between two gaps draws no line; its marker shows it.
    series->setPointsVisible(line.size() == 1);
    chart->addSeries(series);
    series->attachAxis(timeAxis);
    series->attachAxis(valueAxis);
    if (!first)
      for (QLegendMarker* marker : chart->legend()->markers(series)) marker->setVisible(false);
    first = false;
  }
}

}  // namespace

const std::array<HistoryRange, 4>& HistoryRanges() {
  static const std::array<HistoryRange, 4> kRanges = {{
      {"Last hour", "lastHour", kHourMs},
      {"Last day", "lastDay", 24 * kHourMs},
      {"Last week", "lastWeek", 7 * 24 * kHourMs},
      {"Last 90 days", "last90Days", 90 * 24 * kHourMs},
  }};
  return kRanges;
}

RateHistoryWindow::RateHistoryWindow(const QString& name, const QString& macText, Source source,
                                     QWidget* parent)
    : QWidget(parent, Qt::Window), source_(std::move(source)) {
  if (!source_.now) source_.now = [] { return QDateTime::currentMSecsSinceEpoch(); };
  setWindowTitle(QStringLiteral("Rate history of %1 (%2)").arg(name, macText));

  auto* ranges = new QButtonGroup(this);
  auto* top = new QHBoxLayout;
  for (size_t i = 0; i < HistoryRanges().size(); ++i) {
    auto* button = new QPushButton(QString::fromLatin1(HistoryRanges()[i].label));
    button->setObjectName(QString::fromLatin1(HistoryRanges()[i].objectName));
    button->setCheckable(true);
    // The chosen range also reads in bold: in some dark themes a pressed button's shade hardly
    // differs from the others. Wide enough for its bold text from the start, so nothing moves.
    QFont bold = button->font();
    bold.setBold(true);
    button->setMinimumWidth(button->sizeHint().width() +
                            QFontMetrics(bold).horizontalAdvance(button->text()) -
                            button->fontMetrics().horizontalAdvance(button->text()));
    connect(button, &QPushButton::toggled, button, [button](bool on) {
      QFont font = button->font();
      font.setBold(on);
      button->setFont(font);
    });
    ranges->addButton(button, static_cast<int>(i));
    top->addWidget(button);
    rangeButtons_[i] = button;
  }
  top->addStretch();
  export_ = new QPushButton(QStringLiteral("Export CSV…"));
  export_->setObjectName(QStringLiteral("exportCsv"));
  export_->setEnabled(false);
  top->addWidget(export_);

  chart_ = new QChart;
  chart_->legend()->setAlignment(Qt::AlignBottom);
  timeAxis_ = new QDateTimeAxis;
  timeAxis_->setTitleText(QStringLiteral("Time"));
  rateAxis_ = new QValueAxis;
  rateAxis_->setTitleText(QStringLiteral("Rate (Mbps)"));
  countAxis_ = new QValueAxis;
  countAxis_->setTitleText(QStringLiteral("Fails / drops"));
  countAxis_->setLabelFormat(QStringLiteral("%g"));
  chart_->addAxis(timeAxis_, Qt::AlignBottom);
  chart_->addAxis(rateAxis_, Qt::AlignLeft);
  chart_->addAxis(countAxis_, Qt::AlignRight);
  ApplyPalette();
  auto* view = new QChartView(chart_);
  view->setObjectName(QStringLiteral("chart"));
  view->setRenderHint(QPainter::Antialiasing);
  view->setMinimumSize(kChartSmallest);

  status_ = new QLabel;
  status_->setObjectName(QStringLiteral("status"));

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(view, 1);
  layout->addWidget(status_);

  connect(ranges, &QButtonGroup::idClicked, this, &RateHistoryWindow::ShowRange);
  connect(export_, &QPushButton::clicked, this, &RateHistoryWindow::ExportCsv);
  // Esc and Ctrl+W close the window, as they close other windows of the desktop.
  for (const QKeySequence& keys :
       {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ControlModifier | Qt::Key_W)})
    connect(new QShortcut(keys, this), &QShortcut::activated, this, &QWidget::close);
  // Room for a chart of its usual size, where the screen has it.
  view->setMinimumSize(kChartUsual);
  const QSize usual = sizeHint();
  view->setMinimumSize(kChartSmallest);
  resize(usual.boundedTo(ScreenRoom(*this)).expandedTo(minimumSizeHint()));
  ShowShortestRangeWithData();
}

void RateHistoryWindow::ShowShortestRangeWithData() {
  range_ = kDefaultRange;
  rangeButtons_[static_cast<size_t>(range_)]->setChecked(true);
  untilMs_ = source_.now();
  sinceMs_ = untilMs_ - HistoryRanges()[static_cast<size_t>(range_)].spanMs;
  status_->setText(QStringLiteral("Reading the history…"));
  const uint64_t request = ++requests_;
  // The job tries the ranges shortest first and says which one it answers for.
  auto chosen = std::make_shared<int>(kDefaultRange);
  source_.run(
      [query = source_.query, until = untilMs_, chosen]() -> DevicePoints {
        for (size_t i = 0; i < HistoryRanges().size(); ++i) {
          const int64_t since = until - HistoryRanges()[i].spanMs;
          DevicePoints points = query(since, until);
          if (!points || HoldsData(*points, since, until)) {
            *chosen = static_cast<int>(i);
            return points;
          }
        }
        return std::vector<HistoryPoint>{};
      },
      this,
      [this, request, chosen](const DevicePoints& points) {
        if (request != requests_) return;
        range_ = *chosen;
        rangeButtons_[static_cast<size_t>(range_)]->setChecked(true);
        sinceMs_ = untilMs_ - HistoryRanges()[static_cast<size_t>(range_)].spanMs;
        Answered(request, points);
      });
}

void RateHistoryWindow::ApplyPalette() {
  const QPalette& colours = palette();
  const QColor base = colours.color(QPalette::Base);
  const QColor text = colours.color(QPalette::Text);
  chart_->setBackgroundBrush(base);
  chart_->setBackgroundPen(Qt::NoPen);
  chart_->setPlotAreaBackgroundVisible(false);
  chart_->legend()->setLabelColor(text);
  // The grid a quarter of the way from the background to the text: faint, yet seen in any theme.
  const QColor grid = QColor::fromRgbF(0.75f * base.redF() + 0.25f * text.redF(),
                                       0.75f * base.greenF() + 0.25f * text.greenF(),
                                       0.75f * base.blueF() + 0.25f * text.blueF());
  for (QAbstractAxis* axis :
       {static_cast<QAbstractAxis*>(timeAxis_), static_cast<QAbstractAxis*>(rateAxis_),
        static_cast<QAbstractAxis*>(countAxis_)}) {
    axis->setLabelsColor(text);
    axis->setTitleBrush(text);
    axis->setLinePenColor(text);
    axis->setGridLineColor(grid);
  }
  rateColour_ = ReadableOn(kRateColour, base);
  failsColour_ = ReadableOn(kFailsColour, base);
  dropsColour_ = ReadableOn(kDropsColour, base);
  if (!points_.empty()) Show(points_);
}

void RateHistoryWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if ((event->type() == QEvent::PaletteChange ||
       event->type() == QEvent::ApplicationPaletteChange) &&
      chart_ != nullptr)
    // Children take the new palette after this widget: colour them once they have.
    QMetaObject::invokeMethod(this, &RateHistoryWindow::ApplyPalette, Qt::QueuedConnection);
}

void RateHistoryWindow::ShowRange(int index) {
  range_ = index;
  rangeButtons_[static_cast<size_t>(index)]->setChecked(true);
  untilMs_ = source_.now();
  sinceMs_ = untilMs_ - HistoryRanges()[static_cast<size_t>(index)].spanMs;
  status_->setText(QStringLiteral("Reading the history…"));
  export_->setEnabled(false);
  const uint64_t request = ++requests_;
  source_.run(
      [query = source_.query, since = sinceMs_, until = untilMs_] { return query(since, until); },
      this, [this, request](const DevicePoints& points) { Answered(request, points); });
}

void RateHistoryWindow::Answered(uint64_t request, const DevicePoints& points) {
  if (request != requests_) return;  // an older range's answer, overtaken by the last one
  if (!points) {
    status_->setText(QStringLiteral("The history could not be read."));
    return;
  }
  Show(*points);
}

void RateHistoryWindow::Show(const std::vector<HistoryPoint>& points) {
  points_ = points;
  chart_->removeAllSeries();
  const HistorySeries series = SeriesFromHistory(points_);

  for (const RateBand& band : series.bands) {
    auto* area = new QAreaSeries;
    auto* upper = new QLineSeries(area);
    auto* lower = new QLineSeries(area);
    for (const ChartPoint& point : band.high) upper->append(point.timeMs, point.value);
    for (const ChartPoint& point : band.low) lower->append(point.timeMs, point.value);
    area->setUpperSeries(upper);
    area->setLowerSeries(lower);
    area->setObjectName(QStringLiteral("band"));
    area->setName(QStringLiteral("Lowest to highest"));
    QColor bandColour = rateColour_;
    bandColour.setAlpha(0x60);
    area->setBrush(bandColour);
    area->setPen(Qt::NoPen);
    chart_->addSeries(area);
    area->attachAxis(timeAxis_);
    area->attachAxis(rateAxis_);
    if (&band != &series.bands.front())
      for (QLegendMarker* marker : chart_->legend()->markers(area)) marker->setVisible(false);
  }
  AddLines(chart_, series.rate, "rate", QStringLiteral("Rate (Mbps)"), QPen(rateColour_, 2),
           timeAxis_, rateAxis_);
  AddLines(chart_, series.fails, "fails", QStringLiteral("Fails"),
           QPen(failsColour_, 1, Qt::DashLine), timeAxis_, countAxis_);
  AddLines(chart_, series.drops, "drops", QStringLiteral("Drops"),
           QPen(dropsColour_, 1, Qt::DotLine), timeAxis_, countAxis_);

  const int64_t span = untilMs_ - sinceMs_;
  timeAxis_->setFormat(TimeFormat(span));
  timeAxis_->setRange(QDateTime::fromMSecsSinceEpoch(sinceMs_),
                      QDateTime::fromMSecsSinceEpoch(untilMs_));
  rateAxis_->setRange(0, std::max(1.0, series.highestRate * 1.1));
  rateAxis_->applyNiceNumbers();
  countAxis_->setRange(0, std::max(4.0, series.highestCount));
  countAxis_->applyNiceNumbers();

  status_->setText(series.rate.empty()
                       ? QStringLiteral("Nothing was recorded for this device in this span.")
                       : QString());
  export_->setEnabled(!points_.empty());
}

void RateHistoryWindow::ExportCsv() {
  const QString path = ChooseFileToWrite(
      this, {QStringLiteral("CSV files (*.csv)"), QStringLiteral("All files (*)")},
      QStringLiteral("csv"));
  if (path.isEmpty()) return;  // cancelled
  // Written beside the target and renamed over it, so a failed export leaves an existing file
  // whole.
  std::string reason;
  if (WriteOutputFile(QFile::encodeName(path).toStdString(), HistoryCsv(points_), reason) !=
      OutputOutcome::Written)
    Notice().MessageBox(this, "The file " + MessageText(path) + " could not be written.",
                        "Problem Occurred", NoticeIcon::Error, NoticeButtons::Ok);
}

}  // namespace qs
