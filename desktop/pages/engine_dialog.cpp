/*
 * Turns a template into a modal dialog, refits it to the real font, and runs one check at a time
 * on the engine thread. RunCheck makes the dialog busy before it posts the check; the result
 * returns to CheckEnded, which ends the busy state and then either closes the dialog or gives the
 * focus back. The flag checking_ spans exactly that time, and reject reads it to refuse closing.
 */
#include "desktop/pages/engine_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <algorithm>

#include "desktop/engine_host/engine_host.h"
#include "desktop/sheet/dialog_units.h"
#include "desktop/sheet/mnemonic.h"
#include "desktop/sheet/template_builder.h"
#include "desktop/text/latin1_text.h"

namespace qs {

EngineDialog::EngineDialog(const PageTemplate& dialogTemplate, const DialogUnits& units,
                           EngineHost& engine, QWidget* owner)
    : QDialog(owner), engine_(engine) {
  setWindowTitle(FromLatin1(dialogTemplate.caption));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setWindowModality(Qt::ApplicationModal);
  BuildFromTemplate(dialogTemplate, units, this);
  SetMnemonics(this, {{1, 'O'}, {2, 'C'}});
  // A text that breaks into more lines in this font than its template allows grows downwards, so
  // nothing is cut (the templates leave room below their help texts). A code written with dashes
  // (the password example) never breaks, and a label too narrow for it grows to the left.
  static const QRegularExpression kDashInCode(QStringLiteral("(?<=\\w)-(?=\\w)"));
  const int margin = units.X(kDialogMarginDlu);
  for (QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
    if (!label->wordWrap()) continue;
    // U+2011 is the non-breaking hyphen, so the label holds it in place of a plain dash from here
    // on; code that reads the text back must expect it.
    label->setText(label->text().replace(kDashInCode, QString(QChar(0x2011))));
    int widest = 0;
    for (const QString& word : label->text().split(QRegularExpression(QStringLiteral("\\s+"))))
      widest = std::max(widest, label->fontMetrics().horizontalAdvance(word));
    if (widest > label->width()) {
      QRect rect = label->geometry();
      // The right edge stays put: with right() at 199 and a widest word of 120, left becomes 80
      // and the label is 120 wide. The margin is the limit.
      rect.setLeft(std::max(margin, rect.right() + 1 - widest));
      label->setGeometry(rect);
    }
    const int needed = label->heightForWidth(label->width());
    if (needed <= label->height()) continue;
    // Where the template leaves too little room below the text, the controls below it move down.
    const int oldBottom = label->geometry().bottom();
    label->resize(label->width(), needed);
    const QList<QWidget*> controls = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    int below = QWIDGETSIZE_MAX;
    for (const QWidget* control : controls)
      if (control->y() > oldBottom) below = std::min(below, control->y());
    // If the label now ends at 60, the margin is 11 and the nearest control below started at 50,
    // everything below moves down by 21, which keeps the spacing among those controls. With
    // nothing below, QWIDGETSIZE_MAX makes the push negative.
    const int push = label->geometry().bottom() + units.Y(kDialogMarginDlu) - below;
    if (push > 0)
      for (QWidget* control : controls)
        if (control->y() > oldBottom) control->move(control->x(), control->y() + push);
  }
  int bottom = 0;
  // The dialog is not on screen yet, so isVisible() would be false for every child; isHidden()
  // leaves out just those hidden on purpose.
  for (const QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (!control->isHidden()) bottom = std::max(bottom, control->geometry().bottom() + 1);
  if (bottom + units.Y(kDialogMarginDlu) > height())
    setFixedHeight(bottom + units.Y(kDialogMarginDlu));
  if (auto* ok = findChild<QPushButton*>(ControlName(1)))
    connect(ok, &QPushButton::clicked, this, [this] { Confirm(); });
  if (auto* cancel = findChild<QPushButton*>(ControlName(2)))
    connect(cancel, &QPushButton::clicked, this, &EngineDialog::reject);
}

void EngineDialog::ShowProgress(const QString& text) {
  auto* line = findChild<QLabel*>(ControlName(1099));
  if (line == nullptr) return;
  line->setText(text);
  line->repaint();  // at once, also when the engine runs on this thread
}

void EngineDialog::reject() {
  if (checking_) return;
  Cancelled();
  QDialog::reject();
}

std::string EngineDialog::EditText(int id) const {
  std::string bytes;
  if (const auto* edit = findChild<QLineEdit*>(ControlName(id)))
    if (!ToLatin1(edit->text(), bytes)) bytes.clear();
  return bytes;
}

void EngineDialog::RunCheck(std::function<bool()> check, int passResult) {
  // Busy comes first: a result delivered from within Run would otherwise be followed by
  // SetChecking(true) and leave the dialog locked.
  SetChecking(true);
  engine_.Run(std::move(check), this,
              [this, passResult](bool passed) { CheckEnded(passed, passResult); });
}

void EngineDialog::CheckEnded(bool passed, int passResult) {
  // The controls must be enabled again before setFocus below, since a disabled widget cannot take
  // the focus.
  SetChecking(false);
  if (passed) {
    done(passResult);
    emit checkPassed();
    return;
  }
  if (focused_) focused_->setFocus(Qt::OtherFocusReason);
}

void EngineDialog::SetChecking(bool checking) {
  checking_ = checking;
  // Read before the loop disables anything, because disabling the focused control moves the focus
  // away.
  if (checking) focused_ = focusWidget();
  for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (control->focusPolicy() != Qt::NoFocus) control->setEnabled(!checking);
  if (checking)
    setCursor(Qt::WaitCursor);
  else
    unsetCursor();
}

}  // namespace qs
