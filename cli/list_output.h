// What the scan and monitor commands print: the Main page as text (local devices, connection
// line, status labels, the device list in its sorted order) or as one JSON object.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace qs::cli {

// Prints the local-device list, the labels and the device list as text on standard output.
void PrintMainPage(bool withScanState);

// The same as a JSON object, with each device's raw figures beside its cell texts.
nlohmann::json MainPageJson();

// Writes one JSON object on one line of standard output and flushes it. Texts that are not UTF-8
// are written with replacement characters.
void PrintJsonLine(const nlohmann::json& object);

}  // namespace qs::cli
