// The About page: product name, version, release and notice texts, the picture, and the AutoScan
// box, whose clicks are posted to the engine thread.
#pragma once

#include <cstdint>

#include "desktop/sheet/page_context.h"
#include "desktop/sheet/sheet_page.h"
#include "picture/cbmp.h"

class QCheckBox;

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
  CBmp picture_;
  bool initialised_ = false;
  bool ticked_ = false;      // as the engine last published it
  uint64_t lastToggle_ = 0;  // request number of the last click
};

}  // namespace qs
