// The device-list view hooks applied to the device list model, for a front end without list
// widgets (the CLI). A GUI view that mirrors the model forwards its row hooks here as well, so
// the model loses the rows the database removes.
#pragma once

#include <cstdint>

#include "page_models/device_list_view.h"

namespace qs {

class DeviceListModelView : public DeviceListView {
 public:
  void DeleteAllRows() override;
  void DeleteRowByMac(const uint8_t* mac) override;
  // Without widgets the layout is the database's own: reading gives it back unchanged, so a save
  // keeps it, and applying has nothing to change.
  void ReadLayout(int32_t order[5], int32_t widths[5]) override;
  void ApplyLayout(const int32_t[5], const int32_t[5]) override {}
};

}  // namespace qs
