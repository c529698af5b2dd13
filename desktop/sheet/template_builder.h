// Builds a page's controls from its template: one widget per control, in template order, placed
// by dialog units, with `objectName` "id<number>" for numbered controls, plain-text labels and the
// tab order of the template.
#pragma once

#include <QWidget>

#include "desktop/sheet/dialog_units.h"
#include "desktop/sheet/page_template.h"

namespace qs {

// Creates the controls as children of `page` and sizes the page. List views are QTableViews, edit
// boxes QLineEdits (which scroll horizontally).
void BuildFromTemplate(const PageTemplate& pageTemplate, const DialogUnits& units, QWidget* page);

// Widens a label, check box or button whose text needs more room than its template gives, away
// from its alignment (a right-aligned label grows to the left), so no text is clipped.
void WidenToFit(QWidget* control);

// The object name of control `id`.
QString ControlName(int id);

}  // namespace qs
