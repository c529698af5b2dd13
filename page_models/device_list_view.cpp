#include "page_models/device_list_view.h"

#include "page_models/page_models.h"
#include "store/device_database.h"

namespace qs {

void SetDeviceListView(DeviceListView* view) {
  Pages().listView = view;
  if (view == nullptr) {
    SetDatabaseListHooks({});
    return;
  }
  // The database reaches the list through these, so it needs nothing from the page models.
  SetDatabaseListHooks({
      [view](int32_t order[kListColumns], int32_t widths[kListColumns]) {
        view->ReadLayout(order, widths);
      },
      [view](const int32_t order[kListColumns], const int32_t widths[kListColumns]) {
        view->ApplyLayout(order, widths);
      },
      [view](const uint8_t* mac) { view->DeleteRowByMac(mac); },
  });
}
DeviceListView* CurrentDeviceListView() {
  return Pages().listView;
}

}  // namespace qs
