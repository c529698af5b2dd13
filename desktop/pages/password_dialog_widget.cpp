/*
 * Fills the dialog its base has built with the device's label and stored password, then hands the
 * user's answer to the engine thread. Confirm sends the typed text through RunCheck, and Cancelled
 * posts the cancellation. Both jobs hold their own shared copy of the state, so it stays alive
 * even if the dialog is gone before they run.
 */
#include "desktop/pages/password_dialog_widget.h"

#include <QLabel>

#include "desktop/engine_host/engine_host.h"
#include "desktop/pages/password_dialog_template.h"
#include "desktop/sheet/control_focus.h"
#include "desktop/sheet/dialog_units.h"
#include "desktop/sheet/template_builder.h"
#include "page_models/password_dialog.h"

namespace qs {

PasswordDialogWidget::PasswordDialogWidget(const DialogUnits& units, EngineHost& engine,
                                           std::shared_ptr<PasswordDialogState> state,
                                           const QString& deviceLabel, const QString& password,
                                           QWidget* owner)
    : EngineDialog(PasswordDialogTemplate(), units, engine, owner),
      state_(std::move(state)),
      owner_(owner) {
  auto* label = findChild<QLabel*>(ControlName(1088));
  // A long name is cut with "…" within the dialog's width, the MAC address after it kept whole;
  // the tooltip holds the whole label.
  label->resize(width() - units.X(kDialogMarginDlu) - label->x(), label->height());
  // The last match counts, since a name may hold the same characters: "Hall  (up)  (MAC)" splits
  // into "Hall  (up)" and "  (MAC)". With no match the address is empty and the whole label may be
  // cut.
  const qsizetype macAt = deviceLabel.lastIndexOf(QStringLiteral("  ("));
  const QString mac = macAt >= 0 ? deviceLabel.mid(macAt) : QString();
  const QFontMetrics metrics = label->fontMetrics();
  // The name gets what the address leaves: a 200 pixel label with a 120 pixel address gives it 80.
  const QString name =
      metrics.elidedText(deviceLabel.left(macAt >= 0 ? macAt : deviceLabel.size()), Qt::ElideRight,
                         label->width() - metrics.horizontalAdvance(mac));
  label->setText(name + mac);
  if (name + mac != deviceLabel) label->setToolTip(deviceLabel);
  FocusControl(this, 1013);
  SetControlTextSelected(this, 1013, password);
}

void PasswordDialogWidget::Confirm() {
  // The text is read here, on the window thread, because the job must not touch widgets.
  RunCheck([state = state_, owner = owner_,
            typed = EditText(1013)] { return ConfirmSetDevicePassword(owner, *state, typed); },
           QDialog::Accepted);
}

void PasswordDialogWidget::Cancelled() {
  engine_.Post([state = state_] { CancelSetDevicePassword(*state); });
}

}  // namespace qs
