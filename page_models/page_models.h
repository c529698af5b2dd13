// The owner of the page models' state: the Main page's (device list, local device list and its
// selected row, labels, the shadow of the local adapters, sort toggles, quality table, the entry
// being renamed or checked, the refresh observer, the recent rates behind the trend arrows), the
// Diagnostics page's, and the device list view installed over the list. Touched only on the engine
// thread; the window thread sees the snapshots published from it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/model/records.h"
#include "page_models/device_list_view.h"
#include "page_models/device_rows.h"
#include "page_models/local_device_rows.h"
#include "page_models/main_page_texts.h"
#include "page_models/rate_trend.h"
#include "protocol/mac_address.h"
#include "store/device_database.h"

namespace qs {

// What the Main page last saw of a local adapter, to notice when one comes, goes or changes.
struct AdapterShadow {
  int32_t localPresent;
  int32_t localKind;
  uint8_t localMac[6];
};

struct MainPageModel {
  DeviceListModel list;
  std::vector<LocalDeviceRow> localList;
  int selectedLocalRow = 0;
  MainPageLabels labels;
  AdapterShadow shadow[kMaxAdapters] = {};
  std::vector<LocalDeviceRow> localShadow;  // the local devices as last seen, of every family
  int sortToggles[kListColumns] = {};
  bool listFullTold = false;  // the user was told the device list is full
  int qualityStyle = 0;
  std::vector<std::string> qualityTable;  // index 0 is the text for no rate
  int currentEntry = 0;                   // the database entry checked by the password dialog
  MacAddress renamedDevice = {};          // the device whose label editing began last; zero: none
  int renameToken = 1;                    // what SetScanningEnabled returned when a rename began
  RefreshRoutine observer;
  // The rates of the last 10 minutes, per remote device, for the optional trend arrows.
  std::map<MacAddress, std::vector<RateSample>> rateTrends;
};

struct DiagnosticsPageModel {
  bool shown = false;
  int scanningToken = 1;  // what SetScanningEnabled returned when the page was entered
};

struct PageModels {
  // Program start: both page models as above, no list view.
  void Reset() { *this = PageModels{}; }

  MainPageModel main;
  DiagnosticsPageModel diagnostics;
  DeviceListView* listView = nullptr;
};

// The process's one set of page models.
PageModels& Pages();

}  // namespace qs
