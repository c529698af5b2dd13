/*
 * Lists the adapters that have a local device and turns a chosen row back into an adapter.
 * Adapters without one get no row, so row numbers and adapter indexes can differ. The kept list
 * changes only when it is filled or reset, while selecting reads the engine's current state.
 */
#include "ui/model/local_device_rows.h"

#include "engine/model/records.h"
#include "protocol/mac_text.h"
#include "ui/model/kind_text.h"
#include "ui/model/main_page_texts.h"

namespace qs {

namespace {
int g_selectedLocalRow = 0;
std::vector<LocalDeviceRow> g_localList;
}  // namespace

std::vector<LocalDeviceRow> LocalDeviceRows() {
  std::vector<LocalDeviceRow> rows;
  EngineState& engine = Engine();
  for (int i = 0; i < engine.adapterCount && i < kMaxAdapters; ++i) {
    const LocalAdapter& adapter = engine.adapters[i];
    if (adapter.localPresent == 0) continue;
    rows.push_back(LocalDeviceRow{i, KindText(i), MacText(adapter.localMac)});
  }
  return rows;
}

const std::vector<LocalDeviceRow>& LocalDeviceList() {
  return g_localList;
}
void FillLocalDeviceList() {
  g_localList = LocalDeviceRows();
}

int SelectedLocalRow() {
  return g_selectedLocalRow;
}

int LocalListSelectedRow() {
  // The kept row can lie beyond a list that has become shorter; -1 then means no selection.
  return g_selectedLocalRow < static_cast<int>(g_localList.size()) ? g_selectedLocalRow : -1;
}

void SelectLocalAdapter(int row) {
  const int n = row < 0 ? 0 : row;
  g_selectedLocalRow = n;
  EngineState& engine = Engine();
  int counted = 0;
  for (int i = 0; i < engine.adapterCount && i < kMaxAdapters; ++i) {
    if (engine.adapters[i].localPresent == 0) continue;
    // With adapters 0 and 2 present, row 1 is reached at i = 2. A row past the last one leaves the
    // engine's selection unchanged.
    if (counted == n) {
      engine.selectedAdapter = i;
      engine.highSpeed = engine.tables[i].localKind == kKindHighSpeed ? 1 : 0;
      break;
    }
    ++counted;
  }
  UpdateConnectionText();
}

void ResetLocalAdapterSelection() {
  g_selectedLocalRow = 0;
  g_localList.clear();
}

}  // namespace qs
