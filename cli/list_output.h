// What the scan and monitor commands print: the Main page as text (local devices, connection
// line, status labels, the device list in its sorted order) or as one JSON object.
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace qs {
struct AvStation;
struct DeviceRow;
}  // namespace qs

namespace qs::cli {

// A column added after the device list's own: its header and its text for each row of the 1.0
// list and of the AV list.
struct ExtraColumn {
  std::string header;
  std::function<std::string(const DeviceRow&)> cell;
  std::function<std::string(const AvStation&)> avCell;
};

// The local-device list (AV local devices after the 1.0 ones), the labels and the device list as
// text lines (without line ends); when AV devices are present, their list follows under
// "HomePlug AV Devices: N".
std::vector<std::string> MainPageLines(bool withScanState, const ExtraColumn* extra = nullptr);

// Prints MainPageLines on standard output.
void PrintMainPage(bool withScanState);

// The same as a JSON object: figures as numbers, states as booleans or fixed codes, the local
// devices and the listed devices of both families as objects, each with its "family" (the schema
// is in the README).
nlohmann::json MainPageJson();

// A local device's kind text without the blanks the list's layout gives some (" High Speed").
std::string KindName(const std::string& kindText);

// The state of a device's stored password as a fixed code: "notInDatabase" (no entry), "none"
// (nothing entered), "entered" (the password that last worked), "notDetected" (the device did not
// answer its check) or "wrong" (the check failed).
std::string PasswordState(const uint8_t mac[6]);
// The same for an AV device.
std::string AvPasswordState(const uint8_t mac[6]);

}  // namespace qs::cli
