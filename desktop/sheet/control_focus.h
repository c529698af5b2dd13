// Focus and text of a page's or dialog's numbered controls, shared by the pages and dialogs.
#pragma once

#include <QString>

class QWidget;

namespace qs {

// Gives the keyboard focus to control `id` of `dialog`.
void FocusControl(QWidget* dialog, int id);

// Sets the text of edit box `id` of `dialog` and selects all of it.
void SetControlTextSelected(QWidget* dialog, int id, const QString& text);

}  // namespace qs
