// The desktop program's window and engine put together: the engine host, the pages of the page
// table in a property sheet, the snapshots flowing to the pages and to the user's notifications,
// and the close that saves and ends the engine. The same arrangement runs threaded in the program
// and inline in tests.
#pragma once

#include <QObject>
#include <memory>

#include "desktop/alerts/link_watch.h"
#include "desktop/engine_host/engine_host.h"
#include "desktop/sheet/dialog_units.h"
#include "desktop/sheet/property_sheet.h"

namespace qs {

class DesktopWindow : public QObject {
  Q_OBJECT

 public:
  // Takes the branding profile and the user notice as installed; both are settled before the
  // engine thread starts, and only read afterwards.
  explicit DesktopWindow(EngineHost::Mode mode);
  ~DesktopWindow() override;

  PropertySheet& Sheet() { return *sheet_; }
  EngineHost& Host() { return host_; }

 signals:
  // The sheet was closed and the engine has saved and stopped.
  void finished();

 private:
  EngineHost host_;
  DialogUnits units_;
  std::unique_ptr<PropertySheet> sheet_;
  LinkWatch linkWatch_;
};

}  // namespace qs
