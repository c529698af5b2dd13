/*
 * Gives a GUI test a scratch folder, a recording notice, its own clock and, on request, a
 * simulated network. Reset comes first, then InstallSim, then Open, whose refresh observer counts
 * finished cycles in `cycles_`. RunCycles drives the default tick loop until that count is
 * reached, while RunTicks counts ticks alone. Close and then Restore take it all down, and the
 * other helpers read what the widgets show.
 */
#include "tests/gui/support/gui_fixture.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <filesystem>

#include "adapter/adapter_link.h"
#include "diagnostics/trace_logs.h"
#include "engine/model/records.h"
#include "frontend/process_state.h"
#include "page_models/main_page.h"
#include "platform/timer.h"
#include "sim/sim_config.h"
#include "sim/sim_link.h"
#include "store/branding_profile.h"
#include "store/device_database.h"
#include "store/vendor_prefix_list.h"

namespace qs::test {

void GuiFixture::Reset(const std::string& name, bool keepFolder) {
  // The window's settings come from a folder of this test process, never from the user's own
  // nor another test's; a restart within the process finds what was saved before it.
  QStandardPaths::setTestModeEnabled(true);
  static QTemporaryDir settingsFolder(QDir::tempPath() + "/quillstream-gui-settings-XXXXXX");
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder.path());
  ResetProcessState();
  ConnectTraceLogs();
  notice.messages.clear();
  notice.events.clear();
  notice.answers.clear();
  SetUserNotice(&notice);
  SetClock(&clock);
  cycles_ = 0;
  // A private folder of its own, so two test runs at once never share one.
  if (!keepFolder || scratch_ == nullptr) {
    scratch_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/quillstream-gui-" +
                                               QString::fromStdString(name) + "-XXXXXX");
    if (!scratch_->isValid())
      qFatal("cannot make a scratch folder: %s", qPrintable(scratch_->errorString()));
  }
  // Kept from the first Reset only: a second one without Restore already runs inside a scratch
  // folder, which must not become the place to return to.
  if (previousDir_.empty()) previousDir_ = std::filesystem::current_path().string();
  folder = scratch_->path().toStdString();
  std::filesystem::current_path(folder);
}

void GuiFixture::Restore() {
  SetAdapterBackend(nullptr);
  DefaultTickLoop().StopAll();
  // Leaves the scratch folder before it is removed, so the process never stands in a deleted
  // directory.
  if (!previousDir_.empty()) std::filesystem::current_path(previousDir_);
  scratch_.reset();  // removes the folder
  SetClock(nullptr);
  SetUserNotice(nullptr);
}

std::shared_ptr<SimNetwork> GuiFixture::InstallSim() {
  return InstallSim(DefaultSimConfig());
}

std::shared_ptr<SimNetwork> GuiFixture::InstallSim(const SimConfig& config) {
  auto network = std::make_shared<SimNetwork>(config);
  SetAdapterBackend(std::make_unique<SimBackend>(network));
  return network;
}

std::unique_ptr<DesktopWindow> GuiFixture::Open() {
  auto window = std::make_unique<DesktopWindow>(EngineHost::Mode::Inline);
  EngineHost* host = &window->Host();
  // A cycle counts only at its last phase, but every phase publishes, so the pages also follow the
  // steps within a cycle.
  SetRefreshObserver([this, host](int phase) {
    if (phase == kPhaseEndOfCycle) cycles_ += 1;
    host->Publish();
  });
  window->Sheet().show();
  QApplication::processEvents();
  return window;
}

// Closing before destroying lets the close handling run on a live window. The caller's pointer is
// null afterwards, so a cleanup that tests it does not close twice.
void GuiFixture::Close(std::unique_ptr<DesktopWindow>& window) {
  window->Sheet().close();
  QApplication::processEvents();
  window.reset();
}

// With 2 cycles already ended, RunCycles(3) aims for 5. `maxTicks` ends the wait when scanning is
// paused or off, so returning does not prove the cycles ran; CyclesEnded tells.
void GuiFixture::RunCycles(int cycles, int maxTicks) {
  const int target = cycles_ + cycles;
  int ticks = 0;
  DefaultTickLoop().RunUntil([&] { return cycles_ >= target || ++ticks >= maxTicks; });
  QApplication::processEvents();
}

void GuiFixture::RunTicks(int ticks) {
  int done = 0;
  if (ticks > 0) DefaultTickLoop().RunUntil([&] { return ++done >= ticks; });
  QApplication::processEvents();
}

int GuiFixture::CyclesEnded() const {
  return cycles_;
}

QStringList GuiFixture::Column(QTableView* list, int column) {
  QStringList texts;
  for (int row = 0; row < list->model()->rowCount(); ++row)
    texts << list->model()->index(row, column).data().toString();
  return texts;
}

// Walks visual positions and maps each to its logical column, so columns the user has moved come
// out in the order shown.
QStringList GuiFixture::HeaderOrder(QTableView* list) {
  QStringList texts;
  const QHeaderView* header = list->horizontalHeader();
  for (int visual = 0; visual < header->count(); ++visual)
    texts << list->model()->headerData(header->logicalIndex(visual), Qt::Horizontal).toString();
  return texts;
}

// Drops mnemonic marks as a label would: "&Save" gives "Save" and "A && B" gives "A & B". A lone
// "&" at the very end stays.
QString ShownText(const QString& text) {
  QString shown;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
    shown += text[i];
  }
  return shown;
}

// The job runs at once on the calling thread and the time is fixed, so a history window built on
// this source has its empty result without waiting.
RateHistoryWindow::Source EmptyHistorySource() {
  return {[](int64_t, int64_t) { return DevicePoints(std::vector<HistoryPoint>{}); },
          [](std::function<DevicePoints()> job, const QObject*,
             std::function<void(const DevicePoints&)> done) { done(job()); },
          [] { return int64_t{1'800'000'000'000}; }};
}

bool WholeInView(QWidget* control) {
  const QRect onScreen(control->mapToGlobal(QPoint(0, 0)), control->size());
  // visibleRegion() is clipped by parent widgets, so a control partly scrolled away fails the
  // first test; the second catches one reaching past the usable screen area.
  return control->visibleRegion().boundingRect() == control->rect() &&
         control->screen()->availableGeometry().contains(onScreen);
}

QWidget* GuiFixture::TabPage(QTabWidget* tabs, int index) {
  auto* scroll = qobject_cast<QScrollArea*>(tabs->widget(index));
  return scroll != nullptr ? scroll->widget() : tabs->widget(index);
}

}  // namespace qs::test
