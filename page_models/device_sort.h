// Sorting the device list: the comparison of two rows on a column and the header click that
// chooses the column and direction. The sort column and direction are the database's stored sort
// settings; the per-column toggles last for the run.
#pragma once

#include "page_models/device_rows.h"

namespace qs {

// Order of two rows on the column of sub-item `column`: negative when `a` comes first, positive
// when `b` does, 0 when equal (a stable sort keeps such rows in order). Names and passwords sort
// as their entries hold them (empty without an entry); an AV device's rate is its TX rate, then
// its RX rate (a HomePlug 1.0 device's second rate counts as 0).
int CompareDeviceRows(const DeviceRow& a, const DeviceRow& b, int column);

// A click on the header of sub-item `column`: the same column again inverts the direction; a new
// column takes its toggle as direction, inverts the toggle and becomes the sort column. Then
// sorts the list.
void SortToggle(int column);

// Stable sort of the device list's rows on the stored sort column.
void SortDeviceRows();

}  // namespace qs
