// The HomePlug AV devices in the Main page's list: a row for every present station of the AV
// network behind the selected adapter, beside the HomePlug 1.0 rows and with the same columns:
// the name of its AV entry, its MAC text, both PHY rates in the rate cell (TX first; the list
// sorts them by their numbers, device_sort.h), a quality grade from the TX rate on the AV scale,
// and its password cell.
#pragma once

#include <cstdint>
#include <string>

#include "engine/model/av_stations.h"
#include "protocol/mac_address.h"

namespace qs {

// The rate that fills the AV quality scale: HomePlug AV's PHY rate. Faster links grade as full.
constexpr double kAvFullScaleMbps = 200.0;

// The AV network the list shows: the selected adapter's, while its AV local device answers.
const AvNetwork* ListedAvNetwork();

// Row of the AV device with this MAC among the AV rows, or -1; an all-zero MAC finds none.
int FindAvDeviceRow(const uint8_t* mac);
// Selects AV row `row` alone among the AV rows; -1 clears their selection.
void SelectAvDeviceRow(int row);
// The MAC of the selected AV row; false when none is selected.
bool SelectedAvDevice(MacAddress& mac);
// Writes the name and the password cell of the AV row showing `mac` from its AV entry.
void RefreshAvDeviceRow(const uint8_t* mac);

// Inserts, updates and deletes AV rows so that each present station of the listed network has
// one (SyncDeviceList sorts them). Does nothing without a list.
void SyncAvDeviceRows();

// "TX/RX" in whole Mbps, as AV devices measure their PHY rates ("480/420"); "?" for a rate not
// known, and alone when neither is.
std::string AvRateText(double txMbps, double rxMbps);
// The quality grade of an AV device, from its TX rate on the AV scale.
std::string AvQualityGrade(double txMbps);
int AvQualityGradeNumber(double txMbps);

}  // namespace qs
