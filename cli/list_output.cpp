/*
 * Builds the Main page from the engine's state and the page models, either as padded text lines or
 * as one JSON object. MainPageLines lays out two tables through AppendTable, the local devices and
 * the listed devices, with the status labels between them, and PrintMainPage writes the result.
 * MainPageJson walks the same two row lists, and DeviceJson adds figures that it asks of the
 * driver of the row's family. Both forms read the shared state at the moment of the call, so they
 * show whatever the last scan left there.
 */
#include "cli/list_output.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

#include "cli/typed_text.h"
#include "engine/family_driver.h"
#include "engine/model/device_model.h"
#include "page_models/device_cells.h"
#include "page_models/device_columns.h"
#include "page_models/device_rows.h"
#include "page_models/local_device_rows.h"
#include "page_models/main_page_texts.h"
#include "page_models/password_cell.h"
#include "protocol/field_text.h"
#include "protocol/mac_text.h"
#include "store/branding_profile.h"

namespace qs::cli {

namespace {

// The columns a UTF-8 text takes on a terminal: one a character, as for every character a stored
// text shows.
size_t Columns(const std::string& text) {
  // UTF-8 continuation bytes have the form 10xxxxxx and are not counted: "é" is the two bytes C3
  // A9 but takes one column.
  return static_cast<size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Appends the table's lines (stored texts, shown in UTF-8), columns padded to their widest cell
// plus two blanks.
void AppendTable(const std::vector<std::vector<std::string>>& table,
                 std::vector<std::string>& lines) {
  // Two passes are needed, as a column's width is known only after the last row. Widths are
  // measured on the converted text, because that is what gets printed.
  std::vector<std::vector<std::string>> shown;
  std::vector<size_t> widths;
  for (const auto& line : table) {
    shown.emplace_back();
    for (size_t i = 0; i < line.size(); ++i) {
      shown.back().push_back(Shown(line[i]));
      // Rows may differ in length; the width list grows to the longest one.
      if (widths.size() <= i) widths.push_back(0);
      widths[i] = std::max(widths[i], Columns(shown.back()[i]));
    }
  }
  for (const auto& line : shown) {
    std::string text;
    for (size_t i = 0; i < line.size(); ++i) {
      text += line[i];
      // The padding is worked out in columns, not bytes, so accented names stay aligned: a cell of
      // 7 columns in a column 10 wide gets 5 blanks. The last cell of a row gets none.
      if (i + 1 < line.size()) text += std::string(widths[i] - Columns(line[i]) + 2, ' ');
    }
    // For a line of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
    // whole line is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    lines.push_back(text);
  }
}

// A rate as the lists show it: two decimals.
double Rounded(double mbps) {
  // For example 7.126 becomes 712.6, rounds to 713 and gives 7.13.
  return std::round(mbps * 100.0) / 100.0;
}

// The fields every device has, then those of its family.
nlohmann::json DeviceJson(const DeviceRow& row) {
  // The rows are taken to belong to the selected adapter. The same number indexes the adapters
  // below, so it must be a valid position whenever a device is listed.
  const int position = Engine().selectedAdapter;
  // Serves only as the key of the statistics lookup: family, MAC and slot are filled in, nothing
  // else.
  NetworkDevice device;
  device.family = row.family;
  device.mac = row.mac;
  device.slot = row.slot;
  const DeviceStatistics statistics = DriverOf(row.family).StatisticsOf(position, device);
  nlohmann::json object = {
      {"name", JsonText(row.name)},
      {"mac", MacText(row.mac.data())},
      {"present", true},
      {"family", FamilyCode(row.family)},
      {"highSpeed", row.highSpeed},
      // The one rate of a device is the rate towards it.
      {"rateMbps", Rounded(row.rateMbps)},
      {"passwordState", PasswordStateCode(row.password.state)},
      {"passwordText", JsonText(CellText(row, DeviceColumn::Password))},
      {"misses", statistics.misses},
      {"firmware", JsonText(statistics.firmware)},
  };
  // The two branches give different fields, so a reader of the JSON must look at "family" first.
  // For AV, "txRateMbps" repeats "rateMbps".
  if (row.family == DeviceFamily::HomePlugAv) {
    object["adapter"] = FieldText(Engine().adapters[position].name);
    object["txRateMbps"] = Rounded(row.rateMbps);
    object["rxRateMbps"] = Rounded(row.rxRateMbps);
  } else {
    object["lowestMbps"] = Rounded(statistics.lowestMbps);
    object["highestMbps"] = Rounded(statistics.highestMbps);
    object["quality"] = QualityNumber(row);
    object["qualityText"] = QualityCellText(row);
    object["sent"] = statistics.sent;
    object["fails"] = statistics.fails;
    object["drops"] = statistics.drops;
  }
  return object;
}

}  // namespace

std::vector<std::string> MainPageLines(bool withScanState, const ExtraColumn* extra) {
  const MainPageLabels& labels = MainPageTexts();
  std::vector<std::string> lines{"Local Device(s) on your computer:"};
  std::vector<std::vector<std::string>> local;
  for (const LocalDeviceRow& row : LocalDeviceList())
    local.push_back({"  " + row.kindText, row.macText});
  AppendTable(local, lines);
  lines.push_back(Shown(labels.connection));
  if (withScanState) lines.push_back(Shown(labels.scanState));
  lines.push_back(Shown(labels.networkType));
  lines.push_back(Shown(labels.deviceCount));

  const DeviceListModel& list = DeviceList();
  // With no device listed, the header line is left out too.
  if (!list.rows.empty()) {
    std::vector<std::vector<std::string>> table;
    std::vector<std::string> headers;
    for (DeviceColumn column : list.columns) headers.push_back(ColumnHeader(column));
    if (extra != nullptr) headers.push_back(extra->header);
    table.push_back(headers);
    // The extra cell is simply appended, so RowCells must give one cell for each of the list's
    // columns, in their order; otherwise the extra text would stand under the wrong header.
    for (const DeviceRow& row : list.rows) {
      table.push_back(RowCells(row));
      if (extra != nullptr) table.back().push_back(extra->cell(row));
    }
    AppendTable(table, lines);
  }
  return lines;
}

void PrintMainPage(bool withScanState) {
  for (const std::string& line : MainPageLines(withScanState)) std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

std::string KindName(const std::string& kindText) {
  // For " High Speed" the first letter is at 1 and the last at 10, so 10 characters are kept. A
  // text that is empty or all blanks returns early, since substr would throw on npos.
  const size_t first = kindText.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return kindText.substr(first, kindText.find_last_not_of(' ') - first + 1);
}

nlohmann::json MainPageJson() {
  using nlohmann::json;
  const EngineState& engine = Engine();
  json local = json::array();
  const std::vector<LocalDeviceRow>& localRows = LocalDeviceList();
  // Counted by index because the selected device is known by its row number in this list.
  for (size_t i = 0; i < localRows.size(); ++i) {
    const LocalDeviceRow& row = localRows[i];
    nlohmann::json device = {{"adapter", FieldText(engine.adapters[row.position].name)},
                             {"kind", KindName(row.kindText)},
                             {"mac", row.macText},
                             {"selected", static_cast<int>(i) == LocalListSelectedRow()},
                             {"family", FamilyCode(row.family)}};
    // The "firmware" field is missing, not empty, when the driver has no text for it.
    const std::string firmware = DriverOf(row.family).LocalFirmware(row.position);
    if (!firmware.empty()) device["firmware"] = JsonText(firmware);
    local.push_back(std::move(device));
  }
  json devices = json::array();
  for (const DeviceRow& row : DeviceList().rows) devices.push_back(DeviceJson(row));
  // "connected" says that at least one local device is listed, not that a remote one answers.
  // "deviceCount" comes from PresentCount and not from the length of "devices".
  return {{"time", static_cast<int64_t>(std::time(nullptr))},
          {"connected", !localRows.empty()},
          {"localDevices", local},
          {"autoScan", Profile().autoScan != 0},
          {"privateNetwork", FieldText(SelectedTable().networkName) != kPublicNetworkName},
          {"deviceCount", PresentCount(engine.selectedAdapter)},
          {"devices", devices}};
}

}  // namespace qs::cli
