// Sorting the device list: the comparison of two devices on a column and the header click that
// chooses the column and direction. The sort column and direction are the database's stored sort
// settings; the per-column toggles last for the run.
#pragma once

#include <vector>

#include "page_models/device_rows.h"

namespace qs {

// Order of the devices in slots k1 and k2 on the column of sub-item `column`: negative when k1
// comes first, positive when k2 does, 0 when equal (a stable sort keeps such rows in order).
int CompareDeviceRows(int k1, int k2, int column);

// A click on the header of sub-item `column`: the same column again inverts the direction; a new
// column takes its toggle as direction, inverts the toggle and becomes the sort column. Then
// sorts the list.
void SortToggle(int column);

// The same for two rows of either family: an AV device's rate is its TX rate, then its RX rate
// (a HomePlug 1.0 device's second rate counts as 0).
int CompareListRows(const DeviceRow& a, const DeviceRow& b, int column);

// Stable sort of the device list's rows, and of its AV rows, on the stored sort column.
void SortDeviceRows();

// Both kinds of rows in list order: the HomePlug 1.0 rows merged with the AV rows, a 1.0 row
// first of two that are equal.
std::vector<const DeviceRow*> ListedRows();

}  // namespace qs
