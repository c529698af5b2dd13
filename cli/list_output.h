// What the scan and monitor commands print: the Main page as text (local devices, connection
// line, status labels, the device list in its sorted order) or as one JSON object.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace qs {
struct DeviceRow;
}

namespace qs::cli {

// A column added after the device list's own: its header and its text for each row.
struct ExtraColumn {
  std::string header;
  std::function<std::string(const DeviceRow&)> cell;
};

// The local-device list, the labels and the device list as text lines (without line ends).
std::vector<std::string> MainPageLines(bool withScanState, const ExtraColumn* extra = nullptr);

// Prints MainPageLines on standard output.
void PrintMainPage(bool withScanState);

// The same as a JSON object, with each device's raw figures beside its cell texts.
nlohmann::json MainPageJson();

// Writes one JSON object on one line of standard output and flushes it. Texts that are not UTF-8
// are written with replacement characters.
void PrintJsonLine(const nlohmann::json& object);

}  // namespace qs::cli
