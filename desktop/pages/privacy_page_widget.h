// The Privacy page: the network name box, "Use Default (Public Network)", and the two buttons that
// place the local device only or every device with a known password on the network of that name.
// The operations run on the engine thread; while one runs, the page shows its progress line and
// the wait cursor and takes no second operation.
#pragma once

#include <cstdint>

#include "desktop/sheet/page_context.h"
#include "desktop/sheet/sheet_page.h"
#include "page_models/privacy_actions.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace qs {

class PrivacyPageWidget : public SheetPage {
  Q_OBJECT

 public:
  explicit PrivacyPageWidget(PageContext context, QWidget* parent = nullptr);

  void Enter() override;
  void ApplySnapshot(const PageSnapshot& snapshot) override;
  void ShowProgress(const QString& text) override;

 private:
  void UseDefault();
  void Place(PrivacyTarget target);
  void SetBusy(bool busy);

  PageContext context_;
  QLineEdit* name_ = nullptr;
  QPushButton* useDefault_ = nullptr;
  QPushButton* setLocal_ = nullptr;
  QPushButton* setAll_ = nullptr;
  QLabel* progress_ = nullptr;
  uint64_t fillRequest_ = 0;  // request whose network name the box takes; 0 for none
  bool fillSelected_ = false;
  uint64_t lastOperation_ = 0;  // request number of the last operation started here
  bool busy_ = false;
};

}  // namespace qs
