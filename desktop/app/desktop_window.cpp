/*
 * Builds the sheet from the branding profile, connects the engine's snapshots to the pages and the
 * notifications, and then opens the engine. Closing starts at the sheet: its close request stores
 * the size and stops the engine, whose stopped signal is passed on as finished().
 */
#include "desktop/app/desktop_window.h"

#include <QApplication>

#include "desktop/app/desktop_engine.h"
#include "desktop/app/page_table.h"
#include "desktop/pages/program_icon.h"
#include "desktop/pages/view_settings.h"
#include "desktop/text/latin1_text.h"
#include "protocol/field_text.h"
#include "store/branding_profile.h"

namespace qs {

DesktopWindow::DesktopWindow(EngineHost::Mode mode)
    : host_(mode), units_(QApplication::font()), linkWatch_(DesktopNotifications()) {
  const BrandingProfile profile = Profile();
  const PageContext context{host_, units_, profile};
  sheet_ = std::make_unique<PropertySheet>(FromLatin1(FieldText(profile.productName)),
                                           CreatePages(context));
  sheet_->setWindowIcon(ProgramIcon(256));
  sheet_->RestoreSize(SheetSize());
  connect(&host_, &EngineHost::snapshotReady, sheet_.get(), &PropertySheet::ApplySnapshot);
  connect(&host_, &EngineHost::snapshotReady, &linkWatch_, &LinkWatch::Apply);
  connect(sheet_.get(), &PropertySheet::closeRequested, this, [this] {
    SetSheetSize(sheet_->size());
    CloseEngine(host_);
  });
  connect(&host_, &EngineHost::stopped, this, &DesktopWindow::finished);
  // Comes last because an inline engine runs the request at once, so its first snapshots are
  // published before OpenEngine returns.
  OpenEngine(host_);
}

DesktopWindow::~DesktopWindow() = default;

}  // namespace qs
