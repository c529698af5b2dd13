// The Privacy page: the network name box, "Use Default (Public Network)", and the two buttons that
// place the local device only or every device with a known password on the network of that name.
// The operations run on the engine thread; while one runs, the page shows its progress line and
// the wait cursor and takes no second operation.
#pragma once

#include <string>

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
  void ShowProgress(const QString& text) override;

 private:
  void UseDefault();
  // Fills the box with the name `job` returns on the engine thread; `selected` selects it.
  void Fill(std::string (*job)(), bool selected);
  void Place(PrivacyTarget target);
  void SetBusy(bool busy);

  PageContext context_;
  QLineEdit* name_ = nullptr;
  QPushButton* useDefault_ = nullptr;
  QPushButton* setLocal_ = nullptr;
  QPushButton* setAll_ = nullptr;
  QLabel* progress_ = nullptr;
  int fillsRunning_ = 0;  // fills asked for whose name has not come back yet
  bool busy_ = false;
};

}  // namespace qs
