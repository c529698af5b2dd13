#include "cli/list_output.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

#include "cli/av_rows.h"
#include "cli/typed_text.h"
#include "engine/model/device_model.h"
#include "page_models/device_columns.h"
#include "page_models/device_rows.h"
#include "page_models/local_device_rows.h"
#include "page_models/main_page_texts.h"
#include "page_models/password_cell.h"
#include "page_models/quality_grade.h"
#include "protocol/field_text.h"
#include "protocol/mac_text.h"
#include "store/branding_profile.h"
#include "store/device_database.h"

namespace qs::cli {

namespace {

// The columns a UTF-8 text takes on a terminal: one a character, as for every character a stored
// text shows.
size_t Columns(const std::string& text) {
  return static_cast<size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Appends the table's lines (stored texts, shown in UTF-8), columns padded to their widest cell
// plus two blanks.
void AppendTable(const std::vector<std::vector<std::string>>& table,
                 std::vector<std::string>& lines) {
  std::vector<std::vector<std::string>> shown;
  std::vector<size_t> widths;
  for (const auto& line : table) {
    shown.emplace_back();
    for (size_t i = 0; i < line.size(); ++i) {
      shown.back().push_back(Shown(line[i]));
      if (widths.size() <= i) widths.push_back(0);
      widths[i] = std::max(widths[i], Columns(shown.back()[i]));
    }
  }
  for (const auto& line : shown) {
    std::string text;
    for (size_t i = 0; i < line.size(); ++i) {
      text += line[i];
      if (i + 1 < line.size()) text += std::string(widths[i] - Columns(line[i]) + 2, ' ');
    }
    text.erase(text.find_last_not_of(' ') + 1);
    lines.push_back(text);
  }
}

// A rate as the lists show it: two decimals.
double Rounded(double mbps) {
  return std::round(mbps * 100.0) / 100.0;
}

std::string RateText(double mbps) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", Rounded(mbps));
  return text;
}

constexpr const char* kAvKindText = "HomePlug AV";

// The state code of a stored password text.
std::string PasswordStateOf(const std::string& stored) {
  if (stored.empty()) return "none";
  if (stored.rfind(kPasswordCheckPrefix, 0) == 0) return "notDetected";
  if (stored.rfind(kPasswordNotPrefix, 0) == 0) return "wrong";
  return "entered";
}

std::string AvPasswordCell(const AvDeviceRow& row) {
  return row.entry != nullptr ? PasswordCellText(row.entry->password.c_str()) : std::string();
}

void AppendAvList(const std::vector<AvDeviceRow>& rows, const ExtraColumn* extra,
                  std::vector<std::string>& lines) {
  lines.push_back("HomePlug AV Devices: " + std::to_string(rows.size()));
  std::vector<std::vector<std::string>> table{
      {ColumnHeader(DeviceColumn::Name), ColumnHeader(DeviceColumn::Mac), "TX (Mbps)", "RX (Mbps)",
       "Firmware", ColumnHeader(DeviceColumn::Password)}};
  if (extra != nullptr) table[0].push_back(extra->header);
  for (const AvDeviceRow& row : rows) {
    const AvStation& station = *row.station;
    table.push_back({row.name, MacText(station.mac.data()), RateText(station.txRateMbps),
                     RateText(station.rxRateMbps), station.firmware, AvPasswordCell(row)});
    if (extra != nullptr) table.back().push_back(extra->avCell ? extra->avCell(station) : "");
  }
  AppendTable(table, lines);
}

}  // namespace

std::vector<std::string> MainPageLines(bool withScanState, const ExtraColumn* extra) {
  const MainPageLabels& labels = MainPageTexts();
  std::vector<std::string> lines{"Local Device(s) on your computer:"};
  std::vector<std::vector<std::string>> local;
  for (const LocalDeviceRow& row : LocalDeviceList())
    if (row.family == DeviceFamily::HomePlug10)  // the AV ones follow
      local.push_back({"  " + row.kindText, row.macText});
  for (const AvLocalRow& row : AvLocalRows())
    local.push_back({std::string("  ") + kAvKindText, MacText(row.network->local.mac.data())});
  AppendTable(local, lines);
  lines.push_back(Shown(labels.connection));
  if (withScanState) lines.push_back(Shown(labels.scanState));
  lines.push_back(Shown(labels.networkType));
  lines.push_back(Shown(labels.deviceCount));

  const DeviceListModel& list = DeviceList();
  if (!list.rows.empty()) {
    std::vector<std::vector<std::string>> table;
    std::vector<std::string> headers;
    for (DeviceColumn column : list.columns) headers.push_back(ColumnHeader(column));
    if (extra != nullptr) headers.push_back(extra->header);
    table.push_back(headers);
    for (const DeviceRow& row : list.rows) {
      table.push_back(row.cells);
      if (extra != nullptr) table.back().push_back(extra->cell(row));
    }
    AppendTable(table, lines);
  }
  const std::vector<AvDeviceRow> avRows = AvDeviceRows();
  if (!avRows.empty()) AppendAvList(avRows, extra, lines);
  return lines;
}

void PrintMainPage(bool withScanState) {
  for (const std::string& line : MainPageLines(withScanState)) std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

std::string KindName(const std::string& kindText) {
  const size_t first = kindText.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return kindText.substr(first, kindText.find_last_not_of(' ') - first + 1);
}

std::string PasswordState(const uint8_t mac[6]) {
  const int position = FindEntryByMac(mac);
  if (position == 0) return "notInDatabase";
  return PasswordStateOf(FieldText(Database().entries[position - 1].password));
}

std::string AvPasswordState(const uint8_t mac[6]) {
  const AvDeviceEntry* entry = FindAvEntry(mac);
  return entry != nullptr ? PasswordStateOf(entry->password) : "notInDatabase";
}

nlohmann::json MainPageJson() {
  using nlohmann::json;
  const EngineState& engine = Engine();
  json local = json::array();
  for (const LocalDeviceRow& row : LocalDeviceList()) {
    if (row.family != DeviceFamily::HomePlug10) continue;  // listed below
    local.push_back({{"adapter", FieldText(engine.adapters[row.position].name)},
                     {"kind", KindName(row.kindText)},
                     {"mac", row.macText},
                     {"selected", row.position == engine.selectedAdapter},
                     {"family", FamilyCode(DeviceFamily::HomePlug10)}});
  }
  // The AV local devices are never the selected one: selection picks the 1.0 network listed.
  for (const AvLocalRow& row : AvLocalRows())
    local.push_back({{"adapter", FieldText(engine.adapters[row.position].name)},
                     {"kind", kAvKindText},
                     {"mac", MacText(row.network->local.mac.data())},
                     {"selected", false},
                     {"family", FamilyCode(DeviceFamily::HomePlugAv)},
                     {"firmware", JsonText(row.network->local.firmware)}});
  json devices = json::array();
  const DeviceListModel& list = DeviceList();
  const int passwordCell = SubItemOf(DeviceColumn::Password);
  const DeviceTable& table = SelectedTable();
  for (const DeviceRow& row : list.rows) {
    const RemoteDevice& slot = table.devices[row.slot];
    devices.push_back({
        {"name", JsonText(row.cells[0])},
        {"mac", MacText(slot.mac)},
        {"present", slot.present != 0},
        {"highSpeed", slot.kind == kKindHighSpeed},
        {"rateMbps", Rounded(slot.stats.current)},
        {"lowestMbps", Rounded(slot.stats.lowest)},
        {"highestMbps", Rounded(slot.stats.highest)},
        {"quality", QualityGradeNumber(slot.stats.current, slot.kind)},
        {"qualityText", QualityGrade(slot.stats.current, slot.kind)},
        {"passwordState", PasswordState(slot.mac)},
        {"passwordText", JsonText(row.cells[passwordCell])},
        {"sent", slot.sent},
        {"misses", slot.misses},
        {"fails", slot.stats.fails},
        {"drops", slot.stats.drops},
        {"firmware", JsonText(FieldText(slot.versionText))},
        {"family", FamilyCode(DeviceFamily::HomePlug10)},
    });
  }
  const std::vector<AvDeviceRow> avRows = AvDeviceRows();
  for (const AvDeviceRow& row : avRows) {
    const AvStation& station = *row.station;
    devices.push_back({
        {"name", JsonText(row.name)},
        {"mac", MacText(station.mac.data())},
        {"present", station.present},
        {"family", FamilyCode(station.family)},
        {"adapter", FieldText(engine.adapters[row.position].name)},
        {"highSpeed", false},
        // The one rate of a device is the rate towards it, as for a 1.0 device.
        {"rateMbps", Rounded(station.txRateMbps)},
        {"txRateMbps", Rounded(station.txRateMbps)},
        {"rxRateMbps", Rounded(station.rxRateMbps)},
        {"passwordState", AvPasswordState(station.mac.data())},
        {"passwordText", JsonText(AvPasswordCell(row))},
        {"misses", station.misses},
        {"firmware", JsonText(station.firmware)},
    });
  }
  return {{"time", static_cast<int64_t>(std::time(nullptr))},
          {"connected", SelectedAdapter().localPresent != 0 || !AvLocalRows().empty()},
          {"localDevices", local},
          {"autoScan", Profile().autoScan != 0},
          {"privateNetwork", FieldText(table.networkName) != "HomePlug"},
          {"deviceCount", table.presentCount + static_cast<int>(avRows.size())},
          {"devices", devices}};
}

}  // namespace qs::cli
