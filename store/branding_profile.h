// The branding profile: product name, notice line, vendor identity, feature switches and scan
// pacing, read once from OEMPrefs.dat (267 bytes) or taken from the built-in defaults.
#pragma once

#include <cstdint>
#include <string>

namespace qs {

struct BrandingProfile {
  int32_t scanPeriod;
  int16_t qualityStyle;
  int32_t listTextColor;
  int16_t iconSize;
  int16_t diagnosticsLevel;
  int16_t reservedA;
  int16_t autoScan;
  int16_t reservedB;
  int16_t reservedC;
  int16_t reservedD;
  int16_t reservedE;
  int16_t showRateColumn;
  int16_t showQualityColumn;
  int16_t twelveHourClock;
  char webAddress[64];
  char productName[64];
  uint8_t vendorPrefix[3];
  char vendorName[24];
  char noticeText[80];
  int16_t iconsOff;  // derived: set when iconSize is 0
};

constexpr const char* kProfileFileName = "OEMPrefs.dat";
constexpr int kProfileFileSize = 267;

// The one process-wide profile (zero until loaded).
BrandingProfile& Profile();

// Reads the profile file `path`, by default OEMPrefs.dat in the current directory (defaults when
// it cannot be opened), clamps the scan period, derives iconsOff and hands the scan period to the
// engine. The start-up step that loads it sets the device list's sort settings and the scanning
// gate from it.
void LoadBrandingProfile(const std::string& path = kProfileFileName);
// The defaults used when there is no profile file.
void ApplyProfileDefaults();

}  // namespace qs
