/*
 * Sets up the simulated window for dialog tests and presses its buttons, with `window` and
 * `notice` shared by the steps. OpenWindow has to run before the lookups, which dereference
 * `window`.
 */
#include "tests/gui/support/dialog_test_base.h"

#include <QApplication>
#include <QPushButton>
#include <QTableView>

#include "desktop/pages/engine_dialog.h"
#include "platform/user_notice.h"

namespace qs::test {

void DialogTestBase::OpenWindow(const std::string& name, const SimConfig& config,
                                const std::function<void()>& prepare) {
  f.Reset(name);
  if (prepare) prepare();
  notice = DialogNotice{};
  // Has to follow f.Reset, which installs the fixture's own notice.
  SetUserNotice(&notice);
  network = f.InstallSim(config);
  window = f.Open();
  notice.sheet = &window->Sheet();
  f.RunCycles(1);
}

void DialogTestBase::CloseWindow() {
  if (window) f.Close(window);
  f.Restore();
}

QTableView* DialogTestBase::Devices() const {
  return window->Sheet().findChild<QTableView*>("id1062");
}

EngineDialog* DialogTestBase::Dialog() const {
  return window->Sheet().findChild<EngineDialog*>();
}

EngineDialog* DialogTestBase::Press(int id) {
  window->Sheet().findChild<QPushButton*>(QStringLiteral("id%1").arg(id))->click();
  Settle();
  return Dialog();
}

void DialogTestBase::Settle() {
  QApplication::processEvents();
  // processEvents() alone can leave deleteLater() objects waiting, and Dialog() would still find a
  // closed dialog.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace qs::test
