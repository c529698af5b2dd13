// The columns of the device list: which exist (the Rate and Quality columns are switched by the
// branding profile), their headers and widths, and the layout the list starts with.
#pragma once

#include <cstdint>
#include <vector>

namespace qs {

enum class DeviceColumn { Name, Mac, Rate, Quality, Password };

// The columns by sub-item index, as the branding profile switches them.
std::vector<DeviceColumn> DeviceListColumns();
const char* ColumnHeader(DeviceColumn column);
int ColumnWidth(DeviceColumn column);

// The layout of a freshly built list: every column inserted at display position 1, so each lands
// right of "Device Name". Describes five columns; entries of missing columns keep their place in
// the array behind the present ones, with width -2 (size to header).
void InitialColumnLayout(const std::vector<DeviceColumn>& columns, int32_t order[5],
                         int32_t widths[5]);

}  // namespace qs
