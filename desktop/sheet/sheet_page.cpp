/*
 * Shares a page's extra room among its growing lists. Nothing moves until SetGrowing has recorded
 * the lists and the template size, so it must run once the controls have their template geometry.
 */
#include "desktop/sheet/sheet_page.h"

#include <QResizeEvent>
#include <algorithm>

namespace qs {

void SheetPage::SetGrowing(std::vector<QWidget*> lists) {
  std::sort(lists.begin(), lists.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
  growing_.clear();
  for (QWidget* list : lists) growing_.push_back({list, QSize()});
  templateSize_ = size();
}

void SheetPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (growing_.empty()) return;
  const int extraWidth = std::max(0, width() - templateSize_.width());
  const int extraHeight = std::max(0, height() - templateSize_.height());
  const int count = static_cast<int>(growing_.size());
  for (int k = 0; k < count; ++k) {
    Growing& growing = growing_[static_cast<size_t>(k)];
    // Differences of running totals lose no pixel to integer division: 10 extra over three lists
    // gives 3, 3 and 4.
    const QSize target(extraWidth, extraHeight * (k + 1) / count - extraHeight * k / count);
    const QSize change = target - growing.grown;
    if (change.isNull()) continue;
    // Read before the list is resized, so the controls below are found by its old bottom edge.
    const int bottom = growing.list->geometry().bottom();
    for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (control->y() > bottom) control->move(control->x(), control->y() + change.height());
    growing.list->resize(growing.list->size() + change);
    growing.grown = target;
  }
}

}  // namespace qs
