// A clean process for each GUI test: engine state, default branding profile, empty database and
// vendor list, a recording notice, a virtual clock, the default tick loop, a scratch folder as
// the working directory, and a settings folder of the test process. The desktop window
// runs with its engine inline, so the scan cycle is driven tick by tick in virtual time and every
// run gives the same result.
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "desktop/app/desktop_window.h"
#include "desktop/history/rate_history_window.h"
#include "platform/clock.h"
#include "platform/user_notice.h"
#include "sim/sim_network.h"
#include "tests/support/recording_notice.h"
#include "tests/support/virtual_clock.h"

class QTabWidget;
class QTableView;
class QWidget;

namespace qs::test {

// Devices of the default simulated network: the local device, and the first remote device (its
// device password is ABCD-EFGH-IJKL-MNOP).
inline constexpr uint8_t kSimLocalMac[6] = {0x00, 0x50, 0xC2, 0x4A, 0x10, 0x01};
inline constexpr uint8_t kSimRemoteMac[6] = {0x00, 0x50, 0xC2, 0x4A, 0x10, 0x02};
inline constexpr char kSimRemoteMacText[] = "00:50:C2:4A:10:02";

// The five remote devices of the default simulated network with their device passwords.
struct SimRemote {
  uint8_t mac[6];
  const char* password;
};
inline constexpr SimRemote kSimRemotes[5] = {
    {{0x00, 0x50, 0xC2, 0x4A, 0x10, 0x02}, "ABCD-EFGH-IJKL-MNOP"},
    {{0x00, 0x50, 0xC2, 0x4A, 0x10, 0x03}, "QRST-UVWX-YZAB-CDEF"},
    {{0x00, 0x50, 0xC2, 0x4A, 0x10, 0x04}, "GHJK-LMNP-QRST-UVWX"},
    {{0x00, 0x50, 0xC2, 0x4A, 0x10, 0x05}, "2345-6789-ABCD-EFGH"},
    {{0x00, 0x50, 0xC2, 0x4A, 0x10, 0x06}, "MNOP-QRST-2345-6789"},
};

// The window's control of this object name; the test ends when there is none.
// A button's or tab's text as shown, without the mark of its Alt+letter.
QString ShownText(const QString& text);

// A rate history without points, read at once, at a fixed time.
RateHistoryWindow::Source EmptyHistorySource();

// `control` is whole in its window's view and within the available screen.
bool WholeInView(QWidget* control);

template <typename T>
T* Find(DesktopWindow& window, const char* name) {
  T* found = window.Sheet().findChild<T*>(QString::fromLatin1(name));
  if (found == nullptr) qFatal("no control %s", name);
  return found;
}

class GuiFixture {
 public:
  // Resets the process state and makes a new private folder under the temporary folder, named
  // after `name`, the working directory; with `keepFolder` the test's current folder stays (a
  // restart within one test).
  void Reset(const std::string& name, bool keepFolder = false);
  // Back to the working directory the test started in, and the platform's own services; the
  // test's folder is removed.
  void Restore();

  // Installs the simulated network (the default one when none is given).
  std::shared_ptr<SimNetwork> InstallSim();
  std::shared_ptr<SimNetwork> InstallSim(const SimConfig& config);

  // Opens the window with the engine inline and shows it.
  std::unique_ptr<DesktopWindow> Open();
  // Closes the window as the user does and lets the engine save and stop.
  void Close(std::unique_ptr<DesktopWindow>& window);

  // Runs scan ticks until the end of `cycles` full cycles or `maxTicks` ticks.
  void RunCycles(int cycles, int maxTicks = 2000);
  // Runs `ticks` scan ticks (or fewer when no timer runs).
  void RunTicks(int ticks);
  // Cycles ended since the window opened.
  int CyclesEnded() const;

  // The texts of one column of a list view, top to bottom.
  static QStringList Column(QTableView* list, int column);
  // The header texts of a list view in display order.
  static QStringList HeaderOrder(QTableView* list);
  // The page of tab `index` (each tab shows its page in a scroll area).
  static QWidget* TabPage(QTabWidget* tabs, int index);

  RecordingNotice notice;
  VirtualClock clock;
  std::string folder;

 private:
  std::unique_ptr<QTemporaryDir> scratch_;
  std::string previousDir_;
  int cycles_ = 0;
};

}  // namespace qs::test
