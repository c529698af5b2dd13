// The texts of a device row, made in one place for every front end: the window's cells, the CLI's
// lists, the report. A HomePlug AV device's rate cell holds both PHY rates in whole Mbps, TX/RX
// ("480/420"); its quality grade comes from the TX rate on the AV scale.
#pragma once

#include <string>
#include <vector>

#include "page_models/device_rows.h"

namespace qs {

// The rate that fills the AV quality scale: HomePlug AV's PHY rate. Faster links grade as full.
constexpr double kAvFullScaleMbps = 200.0;

// A device's rates as its family shows them: "?" for no rate, a 1.0 rate with two decimals, an
// AV device's "TX/RX" ("?" for a rate not known, and alone when neither is).
std::string RateCellText(DeviceFamily family, double txMbps, double rxMbps);
std::string RateCellText(const DeviceRow& row);
// The quality grade, as text and as a number (QualityGradeNumber).
std::string QualityCellText(const DeviceRow& row);
int QualityNumber(const DeviceRow& row);
// The text of one column of a row, and of every column of the list by sub-item.
std::string CellText(const DeviceRow& row, DeviceColumn column);
std::vector<std::string> RowCells(const DeviceRow& row);

}  // namespace qs
