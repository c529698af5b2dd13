// Builds a page's controls from its template: one widget per control, in template order, placed
// by dialog units, with `objectName` "id<number>" for numbered controls, plain-text labels and the
// tab order of the template.
#pragma once

#include <QWidget>

#include "ui/sheet/dialog_units.h"
#include "ui/sheet/page_template.h"

namespace qs {

// Creates the controls as children of `page` and sizes the page. List views are QTableViews.
void BuildFromTemplate(const PageTemplate& pageTemplate, const DialogUnits& units, QWidget* page);

// The object name of control `id`.
QString ControlName(int id);

}  // namespace qs
