/*
 * Keeps the current list view without owning it; null means none is set.
 */
#include "ui/model/device_list_view.h"

namespace qs {

namespace {
DeviceListView* g_view = nullptr;
}

void SetDeviceListView(DeviceListView* view) {
  g_view = view;
}
DeviceListView* CurrentDeviceListView() {
  return g_view;
}

}  // namespace qs
