/*
 * Lists the local devices of all families across the adapters and turns a chosen row into the
 * selected adapter. The page model keeps the filled list and the selected row, while the engine
 * state holds the adapter that follows from it. A row number is not an adapter position: an
 * adapter with devices of two families has two rows.
 */
#include "page_models/local_device_rows.h"

#include "engine/family_driver.h"
#include "engine/model/records.h"
#include "page_models/kind_text.h"
#include "page_models/main_page_texts.h"
#include "page_models/page_models.h"
#include "protocol/mac_text.h"

namespace qs {

std::vector<LocalDeviceRow> LocalDeviceRows() {
  std::vector<LocalDeviceRow> rows;
  const EngineState& engine = Engine();
  // Family after family, so a HomePlug 1.0 row keeps its place when an AV one comes or goes.
  for (const FamilyDriver* driver : FamilyDrivers()) {
    for (int i = 0; i < engine.adapterCount && i < kMaxAdapters; ++i) {
      if (!driver->LocalPresent(i)) continue;
      rows.push_back(LocalDeviceRow{i, LocalKindText(driver->Family(), i),
                                    MacText(driver->LocalMac(i).data()), driver->Family()});
    }
  }
  return rows;
}

const std::vector<LocalDeviceRow>& LocalDeviceList() {
  return Pages().main.localList;
}
void FillLocalDeviceList() {
  Pages().main.localList = LocalDeviceRows();
}

int SelectedLocalRow() {
  return Pages().main.selectedLocalRow;
}

int LocalListSelectedRow() {
  const MainPageModel& page = Pages().main;
  // With row 2 remembered and only two rows listed the result is -1; the remembered number stays
  // and counts again once a third row is listed.
  return page.selectedLocalRow < static_cast<int>(page.localList.size()) ? page.selectedLocalRow
                                                                         : -1;
}

void SelectLocalAdapter(int row) {
  const int n = row < 0 ? 0 : row;
  Pages().main.selectedLocalRow = n;
  EngineState& engine = Engine();
  // Built from the engine's present state, not from the list last filled.
  const std::vector<LocalDeviceRow> rows = LocalDeviceRows();
  // When no such row exists, the adapter and the High Speed flag keep their values, though the row
  // number is already stored.
  if (n < static_cast<int>(rows.size())) {
    const int i = rows[static_cast<size_t>(n)].position;
    engine.selectedAdapter = i;
    engine.highSpeed =
        engine.adapters[i].localPresent != 0 && engine.tables[i].localKind == kKindHighSpeed ? 1
                                                                                             : 0;
  }
  UpdateConnectionText();
}

}  // namespace qs
