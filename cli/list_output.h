// What the scan and monitor commands print: the Main page as text (local devices, connection
// line, status labels, the device list in its sorted order) or as one JSON object.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace qs {
struct DeviceRow;
}  // namespace qs

namespace qs::cli {

// A column added after the device list's own: its header and its text for each row.
struct ExtraColumn {
  std::string header;
  std::function<std::string(const DeviceRow&)> cell;
};

// The local-device list (every family's), the labels and the device list as text lines (without
// line ends), the list in the Main page's columns and order.
std::vector<std::string> MainPageLines(bool withScanState, const ExtraColumn* extra = nullptr);

// Prints MainPageLines on standard output.
void PrintMainPage(bool withScanState);

// The same as a JSON object: figures as numbers, states as booleans or fixed codes, the local
// devices and the listed devices as objects, each with its "family" (the schema is in the
// README).
nlohmann::json MainPageJson();

// A local device's kind text without the blanks the list's layout gives some (" High Speed").
std::string KindName(const std::string& kindText);

}  // namespace qs::cli
