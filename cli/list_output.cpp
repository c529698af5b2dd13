#include "cli/list_output.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

#include "engine/model/device_model.h"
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

// Appends the table's lines, columns padded to their widest cell plus two blanks.
void AppendTable(const std::vector<std::vector<std::string>>& table,
                 std::vector<std::string>& lines) {
  std::vector<size_t> widths;
  for (const auto& line : table)
    for (size_t i = 0; i < line.size(); ++i) {
      if (widths.size() <= i) widths.push_back(0);
      widths[i] = std::max(widths[i], line[i].size());
    }
  for (const auto& line : table) {
    std::string text;
    for (size_t i = 0; i < line.size(); ++i) {
      text += line[i];
      if (i + 1 < line.size()) text += std::string(widths[i] - line[i].size() + 2, ' ');
    }
    text.erase(text.find_last_not_of(' ') + 1);
    lines.push_back(text);
  }
}

// A rate as the lists show it: two decimals.
double Rounded(double mbps) {
  return std::round(mbps * 100.0) / 100.0;
}

}  // namespace

std::vector<std::string> MainPageLines(bool withScanState, const ExtraColumn* extra) {
  const MainPageLabels& labels = MainPageTexts();
  std::vector<std::string> lines{"Local Device(s) on your computer:"};
  std::vector<std::vector<std::string>> local;
  for (const LocalDeviceRow& row : LocalDeviceList())
    local.push_back({"  " + row.kindText, row.macText});
  AppendTable(local, lines);
  lines.push_back(labels.connection);
  if (withScanState) lines.push_back(labels.scanState);
  lines.push_back(labels.networkType);
  lines.push_back(labels.deviceCount);

  const DeviceListModel& list = DeviceList();
  if (list.rows.empty()) return lines;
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
  const std::string stored = FieldText(Database().entries[position - 1].password);
  if (stored.empty()) return "none";
  if (stored.rfind(kPasswordCheckPrefix, 0) == 0) return "notDetected";
  if (stored.rfind(kPasswordNotPrefix, 0) == 0) return "wrong";
  return "entered";
}

nlohmann::json MainPageJson() {
  using nlohmann::json;
  const EngineState& engine = Engine();
  json local = json::array();
  for (const LocalDeviceRow& row : LocalDeviceList())
    local.push_back({{"adapter", FieldText(engine.adapters[row.position].name)},
                     {"kind", KindName(row.kindText)},
                     {"mac", row.macText},
                     {"selected", row.position == engine.selectedAdapter}});
  json devices = json::array();
  const DeviceListModel& list = DeviceList();
  const int passwordCell = SubItemOf(DeviceColumn::Password);
  const DeviceTable& table = SelectedTable();
  for (const DeviceRow& row : list.rows) {
    const RemoteDevice& slot = table.devices[row.slot];
    devices.push_back({
        {"name", row.cells[0]},
        {"mac", MacText(slot.mac)},
        {"present", slot.present != 0},
        {"highSpeed", slot.kind == kKindHighSpeed},
        {"rateMbps", Rounded(slot.stats.current)},
        {"lowestMbps", Rounded(slot.stats.lowest)},
        {"highestMbps", Rounded(slot.stats.highest)},
        {"quality", QualityGradeNumber(slot.stats.current, slot.kind)},
        {"qualityText", QualityGrade(slot.stats.current, slot.kind)},
        {"passwordState", PasswordState(slot.mac)},
        {"passwordText", row.cells[passwordCell]},
        {"sent", slot.sent},
        {"misses", slot.misses},
        {"fails", slot.stats.fails},
        {"drops", slot.stats.drops},
        {"firmware", FieldText(slot.versionText)},
    });
  }
  return {{"time", static_cast<int64_t>(std::time(nullptr))},
          {"connected", SelectedAdapter().localPresent != 0},
          {"localDevices", local},
          {"autoScan", Profile().autoScan != 0},
          {"privateNetwork", FieldText(table.networkName) != "HomePlug"},
          {"deviceCount", table.presentCount},
          {"devices", devices}};
}

}  // namespace qs::cli
