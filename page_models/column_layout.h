// The device list's column layout as the database stores it: display order (the sub-item at each
// position) and widths by sub-item, for five columns. A layout read from a file is checked before
// a list uses it.
#pragma once

#include <cstdint>

namespace qs {

// Narrowest and widest stored column width a list accepts, in the list's own pixels; -1 (fit the
// contents) and -2 (fit the header) are accepted as well.
constexpr int32_t kMinColumnWidth = 20;
constexpr int32_t kMaxColumnWidth = 1000;

// Whether the first `columns` entries of `order` are a permutation of 0..columns-1 and their
// widths are sane.
bool ColumnLayoutUsable(int columns, const int32_t order[5], const int32_t widths[5]);

// Keeps a usable layout; otherwise replaces it by the initial layout of the list's columns.
void CheckColumnLayout(int32_t order[5], int32_t widths[5]);

}  // namespace qs
