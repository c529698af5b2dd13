#include "page_models/main_page_texts.h"

#include <cstdio>

#include "engine/model/device_model.h"
#include "page_models/kind_text.h"
#include "page_models/page_models.h"
#include "protocol/field_text.h"
#include "protocol/mac_text.h"
#include "store/branding_profile.h"

namespace qs {

MainPageLabels& MainPageTexts() {
  return Pages().main.labels;
}

void UpdateConnectionText() {
  const LocalAdapter& adapter = SelectedAdapter();
  if (adapter.localPresent == 0) {
    MainPageTexts().connection = "HomePlug Adapter NOT DETECTED";
    return;
  }
  char text[128];
  std::snprintf(text, sizeof text, "%s %s. (", "Connected on", KindText(Engine().selectedAdapter));
  MainPageTexts().connection = std::string(text) + MacText(adapter.localMac) + ")";
}

void UpdateStatusTexts(int phase) {
  if (phase < 3)
    MainPageTexts().scanState = " Scanning...";
  else
    MainPageTexts().scanState = Profile().autoScan != 0 ? " Autoscan On " : " Autoscan Off ";
  const DeviceTable& table = SelectedTable();
  MainPageTexts().networkType = std::string("Network Type: ") +
                                (FieldText(table.networkName) == "HomePlug" ? "Public" : "Private");
  char count[64];
  std::snprintf(count, sizeof count, "%d %s:", table.presentCount, "Powerline Devices detected");
  MainPageTexts().deviceCount = count;
}

}  // namespace qs
