// The device list as the engine thread sees it: rows go to the list model, and the column layout
// is kept in the database's layout fields, where the window's drags are posted and where a load
// puts the stored layout after checking it. The window reads the layout from the snapshots.
#pragma once

#include <cstdint>

#include "page_models/device_list_model_view.h"

namespace qs {

class EngineListView : public DeviceListModelView {
 public:
  // A stored layout that is not usable is replaced by the initial one.
  void ApplyLayout(const int32_t order[5], const int32_t widths[5]) override;
  // The user moved or resized a column in the window.
  void TakeWindowLayout(const int32_t order[5], const int32_t widths[5]);
  uint64_t Generation() const { return generation_; }

 private:
  uint64_t generation_ = 0;
};

}  // namespace qs
