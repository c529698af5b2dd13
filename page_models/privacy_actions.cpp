#include "page_models/privacy_actions.h"

#include "engine/av_key_sequences.h"
#include "engine/model/device_model.h"
#include "membership/av_network_key.h"
#include "membership/local_key.h"
#include "membership/membership.h"
#include "membership/network_name.h"
#include "membership/progress.h"
#include "page_models/device_list.h"
#include "page_models/name_checks.h"
#include "protocol/field_text.h"

namespace qs {

namespace {
constexpr size_t kEditLimit = 78;
}  // namespace

std::string NetworkNameForEdit() {
  DeviceTable& table = SelectedTable();
  if (FieldText(table.networkName).empty()) SetFieldText(table.networkName, kPublicNetworkName);
  return FieldText(table.networkName);
}

std::string UseDefaultNetworkName() {
  SetFieldText(SelectedTable().networkName, kPublicNetworkName);
  return kPublicNetworkName;
}

bool PlaceOnNetwork(NoticeOwner page, const std::string& typed, PrivacyTarget target, int* result) {
  const std::string name = typed.substr(0, kEditLimit);
  if (!CheckNameLength(name)) return false;
  if (CheckNetworkName(name.c_str()) == 0) {
    Notice().MessageBox(page, kInvalidNetworkNameText, "Invalid Entry", NoticeIcon::Error,
                        NoticeButtons::Ok);
    return false;
  }
  DeviceTable& table = SelectedTable();
  const std::string previous = FieldText(table.networkName);
  SetFieldText(table.networkName, name);
  const int token = SetScanningEnabled(0);
  SetProgressWindow(page);
  AdvanceProgress(0);
  const int outcome = target == PrivacyTarget::AllDevices
                          ? SetAllDevices(page, table.networkName)
                          : SetLocalNetwork(page, table.networkName);
  SetProgressWindow(nullptr);
  // The local device kept its key: the name it is on stays the selected one. With an AV local
  // device beside the 1.0 one, one of them may have taken the key before the other refused it:
  // both are put back on that network.
  if (target == PrivacyTarget::LocalDeviceOnly && outcome == 0) {
    SetFieldText(table.networkName, previous);
    if (SelectedAvNetwork() != nullptr) {
      if (SelectedAdapter().localPresent != 0) ReapplyNetworkKey();
      ReapplyAvNetworkKey();
    }
  }
  SetScanningEnabled(token);
  ResetDeviceList();
  if (result != nullptr) *result = outcome;
  return true;
}

}  // namespace qs
