/*
 * Builds the program's main window and connects it to the engine host, whose snapshots update the
 * sheet. The connections are made before OpenEngine posts its work, so that the first snapshot has
 * a receiver.
 */
#include "ui/app/desktop_window.h"

#include <QApplication>

#include "store/branding_profile.h"
#include "ui/app/desktop_engine.h"
#include "ui/app/page_table.h"
#include "ui/model/field_text.h"
#include "ui/pages/program_icon.h"
#include "ui/text/latin1_text.h"

namespace qs {

DesktopWindow::DesktopWindow(EngineHost::Mode mode, UserNotice* notice)
    : host_(mode), units_(QApplication::font()) {
  const BrandingProfile profile = Profile();
  const PageContext context{host_, units_, profile};
  sheet_ = std::make_unique<PropertySheet>(FromLatin1(FieldText(profile.productName)),
                                           CreatePages(context));
  sheet_->setWindowIcon(ProgramIcon(256));
  connect(&host_, &EngineHost::snapshotReady, sheet_.get(), &PropertySheet::ApplySnapshot);
  // Closing only asks the engine to stop; finished follows when the host reports stopped.
  connect(sheet_.get(), &PropertySheet::closeRequested, this, [this] { CloseEngine(host_); });
  connect(&host_, &EngineHost::stopped, this, &DesktopWindow::finished);
  OpenEngine(host_, notice);
}

DesktopWindow::~DesktopWindow() = default;

}  // namespace qs
