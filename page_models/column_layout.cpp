/*
 * Checks a stored column layout and, if any part is unusable, replaces order and widths together.
 */
#include "page_models/column_layout.h"

#include <vector>

#include "page_models/device_columns.h"

namespace qs {

bool ColumnLayoutUsable(int columns, const int32_t order[5], const int32_t widths[5]) {
  if (columns < 0 || columns > 5) return false;
  bool seen[5] = {};
  for (int i = 0; i < columns; ++i) {
    const int32_t column = order[i];
    // The range test must come first, since column indexes seen. In-range values without repeats
    // form a permutation: with 3 columns, 0, 2, 2 fails at the last.
    if (column < 0 || column >= columns || seen[column]) return false;
    seen[column] = true;
    const int32_t width = widths[i];
    if (width != -1 && width != -2 && (width < kMinColumnWidth || width > kMaxColumnWidth))
      return false;
  }
  return true;
}

void CheckColumnLayout(int32_t order[5], int32_t widths[5]) {
  const std::vector<DeviceColumn> columns = DeviceListColumns();
  if (ColumnLayoutUsable(static_cast<int>(columns.size()), order, widths)) return;
  InitialColumnLayout(columns, order, widths);
}

}  // namespace qs
