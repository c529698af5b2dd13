/*
 * Composes the Main page's label strings in Pages().main.labels from the selected adapter, its
 * device table and the branding profile.
 */
#include "page_models/main_page_texts.h"

#include <cstdio>

#include "engine/family_driver.h"
#include "engine/model/device_model.h"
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
  const int position = Engine().selectedAdapter;
  // The first family's local device that answers is the one connected through.
  const FamilyDriver* local = LocalDriver(position);
  if (local == nullptr) {
    MainPageTexts().connection = "HomePlug Adapter NOT DETECTED";
    return;
  }
  char text[128];
  // Only the kind text passes through the fixed buffer, where an overlong one would be cut; the
  // MAC text is appended afterwards and stays whole. The result has the form "Connected on <kind>.
  // (<MAC>)".
  std::snprintf(text, sizeof text, "%s %s. (", "Connected on",
                LocalKindText(local->Family(), position));
  MainPageTexts().connection = std::string(text) + MacText(local->LocalMac(position).data()) + ")";
}

void UpdateStatusTexts(int phase) {
  // Phases 0 to 2 count as scanning; from 3 on the label tells the autoscan setting instead.
  if (phase < 3)
    MainPageTexts().scanState = " Scanning...";
  else
    MainPageTexts().scanState = Profile().autoScan != 0 ? " Autoscan On " : " Autoscan Off ";
  // The name must equal the public one exactly; any other reads "Private".
  MainPageTexts().networkType =
      std::string("Network Type: ") +
      (FieldText(SelectedTable().networkName) == kPublicNetworkName ? "Public" : "Private");
  const int present = PresentCount(Engine().selectedAdapter);
  char count[64];
  std::snprintf(count, sizeof count, "%d %s:", present, "Powerline Devices detected");
  MainPageTexts().deviceCount = count;
}

}  // namespace qs
