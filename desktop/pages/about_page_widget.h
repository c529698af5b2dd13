// The About page: product name, version, release and notice texts, the picture, the AutoScan
// box, whose clicks are posted to the engine thread, and the user's choice of notifications (the
// tray icon and desktop notifications, with the rate under which a device is reported), kept in
// the user's settings.
#pragma once

#include "desktop/sheet/page_context.h"
#include "desktop/sheet/sheet_page.h"
#include "picture/cbmp.h"

class QCheckBox;
class QSpinBox;

namespace qs {

class AboutPageWidget : public SheetPage {
  Q_OBJECT

 public:
  explicit AboutPageWidget(PageContext context, QWidget* parent = nullptr);

  void Enter() override;
  void ApplySnapshot(const PageSnapshot& snapshot) override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  PageContext context_;
  QCheckBox* autoScan_ = nullptr;
  QCheckBox* notifications_ = nullptr;
  QSpinBox* alertRate_ = nullptr;
  CBmp picture_;
  bool initialised_ = false;
  bool ticked_ = false;     // as the engine last published it
  int togglesRunning_ = 0;  // clicks the engine has not answered yet
};

}  // namespace qs
