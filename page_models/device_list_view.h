// The hooks through which the engine and the database reach the Main page's device list. A front
// end with a list registers a view; without one the hooks do nothing and the stored layout is
// kept as loaded.
#pragma once

#include <cstdint>

namespace qs {

class DeviceListView {
 public:
  virtual ~DeviceListView() = default;
  virtual void DeleteAllRows() = 0;
  virtual void DeleteRowByMac(const uint8_t* mac) = 0;
  // Column display order and widths of the five device-list columns.
  virtual void ReadLayout(int32_t order[5], int32_t widths[5]) = 0;
  virtual void ApplyLayout(const int32_t order[5], const int32_t widths[5]) = 0;
};

void SetDeviceListView(DeviceListView* view);
DeviceListView* CurrentDeviceListView();

}  // namespace qs
