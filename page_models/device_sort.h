// Sorting the device list: the comparison of two devices on a column and the header click that
// chooses the column and direction. The sort column and direction are the database's stored sort
// settings; the per-column toggles last for the run.
#pragma once

namespace qs {

// Order of the devices in slots k1 and k2 on the column of sub-item `column`: negative when k1
// comes first, positive when k2 does, 0 when equal (a stable sort keeps such rows in order).
int CompareDeviceRows(int k1, int k2, int column);

// A click on the header of sub-item `column`: the same column again inverts the direction; a new
// column takes its toggle as direction, inverts the toggle and becomes the sort column. Then
// sorts the list.
void SortToggle(int column);

// Stable sort of the device list's rows on the stored sort column.
void SortDeviceRows();

}  // namespace qs
