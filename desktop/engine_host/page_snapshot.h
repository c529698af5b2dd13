// What the pages show, as the engine thread saw it after a refresh or a request: an immutable
// value the window thread applies without touching the engine's state.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "diagnostics/report_rows.h"
#include "engine/model/device_family.h"
#include "page_models/local_device_rows.h"
#include "page_models/main_page_texts.h"
#include "page_models/rate_trend.h"

namespace qs {

struct DeviceRowSnapshot {
  std::string macText;  // the row's identity: the window matches rows by it
  DeviceFamily family = DeviceFamily::HomePlug10;
  bool highSpeed = false;
  bool selected = false;
  std::vector<std::string> cells;     // by sub-item, as device_cells.h writes them
  double rateMbps = 0;                // towards the device; 0: none known
  double rxRateMbps = 0;              // from the device, where its family measures it
  RateTrend trend = RateTrend::None;  // over the last 10 minutes

  bool operator==(const DeviceRowSnapshot&) const = default;
};

struct ColumnLayoutSnapshot {
  int32_t order[5] = {0, 1, 2, 3, 4};        // sub-item at each display position
  int32_t widths[5] = {-2, -2, -2, -2, -2};  // by sub-item, in the list's template pixels
  // Grows whenever the engine side set the layout (a database load); the window applies a
  // layout only when this changed, so the user's own drags are never undone.
  uint64_t generation = 0;
};

struct PageSnapshot {
  MainPageLabels labels;
  std::vector<LocalDeviceRow> localRows;
  int localSelectedRow = -1;
  std::vector<std::string> columnHeaders;  // by sub-item
  std::vector<DeviceRowSnapshot> rows;     // in list order
  int rateColumn = -1;                     // sub-item of "Rate (Mbps)", -1 without that column
  ColumnLayoutSnapshot layout;
  bool autoScanTicked = false;
  // The Diagnostics page's two lists, filled only while that page is shown.
  std::shared_ptr<const DiagnosticsRows> diagnostics;
};

using SnapshotPtr = std::shared_ptr<const PageSnapshot>;

}  // namespace qs
