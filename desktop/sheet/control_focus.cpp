/*
 * Finds a control by the name ControlName makes from its id, and does nothing when there is no
 * match.
 */
#include "desktop/sheet/control_focus.h"

#include <QLineEdit>
#include <QWidget>

#include "desktop/sheet/template_builder.h"

namespace qs {

void FocusControl(QWidget* dialog, int id) {
  if (auto* control = dialog->findChild<QWidget*>(ControlName(id)))
    control->setFocus(Qt::OtherFocusReason);
}

void SetControlTextSelected(QWidget* dialog, int id, const QString& text) {
  if (auto* edit = dialog->findChild<QLineEdit*>(ControlName(id))) {
    edit->setText(text);
    // With everything selected, the next typed character replaces the text.
    edit->selectAll();
  }
}

}  // namespace qs
