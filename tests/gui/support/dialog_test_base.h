// The window on the simulated network for the device dialogs' tests: a dialog notice, the window
// open after one scan cycle, and what those tests look for in it.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <string>

#include "desktop/app/desktop_window.h"
#include "sim/sim_config.h"
#include "sim/sim_network.h"
#include "tests/gui/support/dialog_notice.h"
#include "tests/gui/support/gui_fixture.h"

class QTableView;

namespace qs {
class EngineDialog;
}

namespace qs::test {

class DialogTestBase : public QObject {
  Q_OBJECT

 protected:
  // Resets the fixture into a folder named after `name`, runs `prepare` (which may change the
  // profile or put files in the folder), installs `config` (the default network when none is
  // given), opens the window with the dialog notice and runs one cycle.
  void OpenWindow(const std::string& name, const SimConfig& config = DefaultSimConfig(),
                  const std::function<void()>& prepare = {});
  // Closes the window, if open, and restores the fixture.
  void CloseWindow();

  QTableView* Devices() const;
  // The open device dialog, or nullptr.
  EngineDialog* Dialog() const;
  // Presses the page button `id` and lets the window settle; the dialog it opened, if any.
  EngineDialog* Press(int id);
  // Handles pending events and deferred deletions.
  static void Settle();

  GuiFixture f;
  DialogNotice notice;
  std::shared_ptr<SimNetwork> network;
  std::unique_ptr<DesktopWindow> window;
};

}  // namespace qs::test
