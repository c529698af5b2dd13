#include "page_models/local_device_rows.h"

#include "engine/model/av_stations.h"
#include "engine/model/records.h"
#include "page_models/kind_text.h"
#include "page_models/main_page_texts.h"
#include "page_models/page_models.h"
#include "protocol/mac_text.h"

namespace qs {

std::vector<LocalDeviceRow> LocalDeviceRows() {
  std::vector<LocalDeviceRow> rows;
  EngineState& engine = Engine();
  for (int i = 0; i < engine.adapterCount && i < kMaxAdapters; ++i) {
    const LocalAdapter& adapter = engine.adapters[i];
    if (adapter.localPresent == 0) continue;
    rows.push_back(LocalDeviceRow{i, KindText(i), MacText(adapter.localMac)});
  }
  // The AV local devices follow, so a HomePlug 1.0 row keeps its place when one comes or goes.
  for (int i = 0; i < engine.adapterCount && i < kMaxAdapters; ++i) {
    const AvNetwork* network = AvNetworkOf(i);
    if (network != nullptr && network->local.present)
      rows.push_back(LocalDeviceRow{i, kAvKindText, MacText(network->local.mac.data()),
                                    DeviceFamily::HomePlugAv});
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
  return page.selectedLocalRow < static_cast<int>(page.localList.size()) ? page.selectedLocalRow
                                                                         : -1;
}

void SelectLocalAdapter(int row) {
  const int n = row < 0 ? 0 : row;
  Pages().main.selectedLocalRow = n;
  EngineState& engine = Engine();
  const std::vector<LocalDeviceRow> rows = LocalDeviceRows();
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
