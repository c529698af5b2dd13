#include "cli/list_output.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "engine/model/device_model.h"
#include "ui/model/device_rows.h"
#include "ui/model/field_text.h"
#include "ui/model/local_device_rows.h"
#include "ui/model/main_page_texts.h"
#include "ui/model/quality_grade.h"
#include "ui/model/rate_text.h"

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

nlohmann::json MainPageJson() {
  using nlohmann::json;
  const MainPageLabels& labels = MainPageTexts();
  const EngineState& engine = Engine();
  json local = json::array();
  for (const LocalDeviceRow& row : LocalDeviceList())
    local.push_back({{"adapter", FieldText(engine.adapters[row.position].name)},
                     {"kind", row.kindText},
                     {"mac", row.macText}});
  json devices = json::array();
  const DeviceListModel& list = DeviceList();
  const int passwordCell = SubItemOf(DeviceColumn::Password);
  for (const DeviceRow& row : list.rows) {
    const RemoteDevice& slot = SelectedTable().devices[row.slot];
    devices.push_back({
        {"name", row.cells[0]},
        {"mac", row.cells[1]},
        {"rate", RateText(slot.stats.current)},
        {"quality", QualityGrade(slot.stats.current, slot.kind)},
        {"password", row.cells[passwordCell]},
        {"highSpeed", slot.kind == kKindHighSpeed},
        {"rateMbps", slot.stats.current},
        {"lowestMbps", slot.stats.lowest},
        {"highestMbps", slot.stats.highest},
        {"fails", slot.stats.fails},
        {"drops", slot.stats.drops},
        {"sent", slot.sent},
        {"misses", slot.misses},
        {"firmware", FieldText(slot.versionText)},
    });
  }
  return {{"time", static_cast<int64_t>(std::time(nullptr))},
          {"localDevices", local},
          {"connection", labels.connection},
          {"scanState", labels.scanState},
          {"networkType", labels.networkType},
          {"deviceCount", labels.deviceCount},
          {"presentCount", SelectedTable().presentCount},
          {"devices", devices}};
}

void PrintJsonLine(const nlohmann::json& object) {
  const std::string text = object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
}

}  // namespace qs::cli
