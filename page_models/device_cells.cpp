/*
 * Builds cell texts from the typed fields of a DeviceRow whenever they are asked for. RowCells
 * goes through CellText for each column, and the rate and quality cells branch on the row's
 * family. The quality text and number share GradedRate, so both grade the same value.
 */
#include "page_models/device_cells.h"

#include <algorithm>
#include <cstdio>

#include "engine/model/records.h"
#include "page_models/quality_grade.h"
#include "page_models/rate_text.h"
#include "protocol/mac_text.h"

namespace qs {

namespace {

// The 1.0 grade scale the AV rates are mapped onto (QualityGrade's scale for a kind other than 1).
constexpr double kGradeScaleMbps = 85.0;

// The rate and the kind QualityGrade takes for a row.
std::pair<double, int> GradedRate(const DeviceRow& row) {
  // AV rates are capped and scaled: 150 Mbps becomes 150 * 85 / 200 = 63.75, and 300 Mbps becomes
  // 85. Other rows keep their rate, and highSpeed picks the kind.
  if (row.family == DeviceFamily::HomePlugAv)
    return {std::min(row.rateMbps, kAvFullScaleMbps) * kGradeScaleMbps / kAvFullScaleMbps,
            kKindHighSpeed};
  return {row.rateMbps, row.highSpeed ? kKindHighSpeed : kRemoteKindPolled};
}

std::string WholeMbps(double mbps) {
  // Only an exact zero means unknown; 0.4 is rounded and shown as "0".
  if (mbps == 0.0) return RateText(0.0);
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", mbps);
  return text;
}

}  // namespace

std::string RateCellText(DeviceFamily family, double txMbps, double rxMbps) {
  if (family != DeviceFamily::HomePlugAv) return RateText(txMbps);
  // With one rate known the pair is kept, so the unknown side still has its place around the
  // slash.
  if (txMbps == 0.0 && rxMbps == 0.0) return RateText(0.0);
  return WholeMbps(txMbps) + "/" + WholeMbps(rxMbps);
}

std::string RateCellText(const DeviceRow& row) {
  return RateCellText(row.family, row.rateMbps, row.rxRateMbps);
}

std::string QualityCellText(const DeviceRow& row) {
  const auto [rate, kind] = GradedRate(row);
  return QualityGrade(rate, kind);
}

int QualityNumber(const DeviceRow& row) {
  const auto [rate, kind] = GradedRate(row);
  return QualityGradeNumber(rate, kind);
}

std::string CellText(const DeviceRow& row, DeviceColumn column) {
  switch (column) {
    case DeviceColumn::Name:
      return row.name;
    case DeviceColumn::Mac:
      return MacText(row.mac.data());
    case DeviceColumn::Rate:
      return RateCellText(row);
    case DeviceColumn::Quality:
      return QualityCellText(row);
    case DeviceColumn::Password:
      // Leaves the switch for the password text returned below it.
      break;
  }
  return PasswordCellText(row.password);
}

std::vector<std::string> RowCells(const DeviceRow& row) {
  std::vector<std::string> cells;
  // Follows the list's own column order, so a cell's index is its sub-item; a list without columns
  // gives an empty result.
  for (DeviceColumn column : DeviceList().columns) cells.push_back(CellText(row, column));
  return cells;
}

}  // namespace qs
