#include "page_models/main_page_texts.h"

#include <cstdio>

#include "engine/model/device_model.h"
#include "page_models/av_device_rows.h"
#include "page_models/kind_text.h"
#include "page_models/local_device_rows.h"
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
  const AvNetwork* av = ListedAvNetwork();
  if (adapter.localPresent == 0 && av == nullptr) {
    MainPageTexts().connection = "HomePlug Adapter NOT DETECTED";
    return;
  }
  // An adapter with an AV local device alone is connected through that one.
  const char* kind = adapter.localPresent != 0 ? KindText(Engine().selectedAdapter) : kAvKindText;
  const std::string mac =
      adapter.localPresent != 0 ? MacText(adapter.localMac) : MacText(av->local.mac.data());
  char text[128];
  std::snprintf(text, sizeof text, "%s %s. (", "Connected on", kind);
  MainPageTexts().connection = std::string(text) + mac + ")";
}

void UpdateStatusTexts(int phase) {
  if (phase < 3)
    MainPageTexts().scanState = " Scanning...";
  else
    MainPageTexts().scanState = Profile().autoScan != 0 ? " Autoscan On " : " Autoscan Off ";
  const DeviceTable& table = SelectedTable();
  MainPageTexts().networkType = std::string("Network Type: ") +
                                (FieldText(table.networkName) == "HomePlug" ? "Public" : "Private");
  // The AV devices the list shows count with the others.
  int present = table.presentCount;
  if (const AvNetwork* av = ListedAvNetwork())
    for (const AvStation& station : av->stations) present += station.present ? 1 : 0;
  char count[64];
  std::snprintf(count, sizeof count, "%d %s:", present, "Powerline Devices detected");
  MainPageTexts().deviceCount = count;
}

}  // namespace qs
