/*
 * Both methods end in the database's layout arrays, but only ApplyLayout has the values checked
 * first and counts a new generation.
 */
#include "desktop/engine_host/engine_list_view.h"

#include "page_models/column_layout.h"
#include "store/device_database.h"

namespace qs {

void EngineListView::ApplyLayout(const int32_t order[5], const int32_t widths[5]) {
  int32_t checkedOrder[5];
  int32_t checkedWidths[5];
  for (int i = 0; i < 5; ++i) {
    checkedOrder[i] = order[i];
    checkedWidths[i] = widths[i];
  }
  // The check corrects the arrays in place, so it works on copies of the caller's const ones.
  CheckColumnLayout(checkedOrder, checkedWidths);
  TakeWindowLayout(checkedOrder, checkedWidths);
  generation_ += 1;
}

void EngineListView::TakeWindowLayout(const int32_t order[5], const int32_t widths[5]) {
  DeviceDatabase& db = Database();
  for (int i = 0; i < 5; ++i) {
    db.columnOrder[i] = order[i];
    db.columnWidths[i] = widths[i];
  }
}

}  // namespace qs
