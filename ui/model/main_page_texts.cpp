/*
 * Composes the main page's labels from the selected adapter, its device table and the profile, and
 * keeps them in one shared object. The connection text and the status texts have separate update
 * calls, and neither touches the other's labels.
 */
#include "ui/model/main_page_texts.h"

#include <cstdio>

#include "engine/model/device_model.h"
#include "protocol/mac_text.h"
#include "store/branding_profile.h"
#include "ui/model/field_text.h"
#include "ui/model/kind_text.h"

namespace qs {

namespace {
MainPageLabels g_labels;
}

MainPageLabels& MainPageTexts() {
  return g_labels;
}
void ResetMainPageTexts() {
  g_labels = MainPageLabels{};
}

void UpdateConnectionText() {
  const LocalAdapter& adapter = SelectedAdapter();
  if (adapter.localPresent == 0) {
    g_labels.connection = "HomePlug Adapter NOT DETECTED";
    return;
  }
  char text[128];
  std::snprintf(text, sizeof text, "%s %s. (", "Connected on", KindText(Engine().selectedAdapter));
  g_labels.connection = std::string(text) + MacText(adapter.localMac) + ")";
}

void UpdateStatusTexts(int phase) {
  // Phases below 3 count as scanning; from 3 on the label shows the autoscan setting instead.
  if (phase < 3)
    g_labels.scanState = " Scanning...";
  else
    g_labels.scanState = Profile().autoScan != 0 ? " Autoscan On " : " Autoscan Off ";
  const DeviceTable& table = SelectedTable();
  // Only the exact network name "HomePlug" counts as public, so an empty name gives "Private".
  g_labels.networkType = std::string("Network Type: ") +
                         (FieldText(table.networkName) == "HomePlug" ? "Public" : "Private");
  char count[64];
  std::snprintf(count, sizeof count, "%d %s:", table.presentCount, "Powerline Devices detected");
  g_labels.deviceCount = count;
}

}  // namespace qs
