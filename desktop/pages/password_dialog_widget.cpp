#include "desktop/pages/password_dialog_widget.h"

#include <QLabel>

#include "desktop/engine_host/engine_host.h"
#include "desktop/pages/password_dialog_template.h"
#include "desktop/sheet/control_focus.h"
#include "desktop/sheet/dialog_units.h"
#include "desktop/sheet/template_builder.h"
#include "page_models/password_dialog.h"

namespace qs {

namespace {
constexpr int kDialogMarginDlu = 7;
}

PasswordDialogWidget::PasswordDialogWidget(const DialogUnits& units, EngineHost& engine,
                                           std::shared_ptr<PasswordDialogState> state,
                                           const QString& deviceLabel, const QString& password,
                                           QWidget* owner)
    : EngineDialog(PasswordDialogTemplate(), units, engine, owner),
      state_(std::move(state)),
      owner_(owner) {
  auto* label = findChild<QLabel*>(ControlName(1088));
  label->setText(deviceLabel);
  WidenToFit(label);
  // A long name widens the dialog rather than being cut.
  const int needed = label->geometry().right() + units.X(kDialogMarginDlu);
  if (needed > width()) setFixedWidth(needed);
  FocusControl(this, 1013);
  SetControlTextSelected(this, 1013, password);
}

void PasswordDialogWidget::Confirm() {
  RunCheck([state = state_, owner = owner_,
            typed = EditText(1013)] { return ConfirmSetDevicePassword(owner, *state, typed); },
           QDialog::Accepted);
}

void PasswordDialogWidget::Cancelled() {
  engine_.Post([state = state_] { CancelSetDevicePassword(*state); });
}

}  // namespace qs
