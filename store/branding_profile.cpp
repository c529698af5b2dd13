/*
 * Fills the one shared profile in the store, either by decoding the file's bytes or from fixed
 * defaults. Both sources end in the same last steps of LoadBrandingProfile, so the scan period is
 * clamped and passed to the engine and iconsOff is worked out afresh either way.
 * ApplyProfileDefaults alone does not do these steps.
 */
#include "store/branding_profile.h"

#include <cstdio>
#include <cstring>

#include "engine/model/device_model.h"
#include "engine/model/records.h"
#include "store/branding_defaults.h"
#include "store/branding_profile_codec.h"
#include "store/store_state.h"

namespace qs {

namespace {

void CopyText(char* field, size_t width, const char* text) {
  // Zeroing the whole field and copying at most width - 1 characters keeps the last byte zero, so
  // a long text is cut but stays terminated.
  std::memset(field, 0, width);
  std::strncpy(field, text, width - 1);
}

}  // namespace

BrandingProfile& Profile() {
  return Store().profile;
}

void ApplyProfileDefaults() {
  BrandingProfile& profile = Store().profile;
  // Zeroes what the lines below leave unset, such as the vendor fields and listTextColor.
  profile = BrandingProfile{};
  profile.scanPeriod = 30;
  profile.qualityStyle = 0;
  profile.iconSize = 24;
  profile.diagnosticsLevel = 0;
  profile.reservedA = 1;
  profile.autoScan = 1;
  profile.reservedB = 10;
  profile.reservedC = 310;
  profile.reservedD = 80;
  profile.reservedE = 25;
  profile.showRateColumn = 1;
  profile.showQualityColumn = 1;
  profile.twelveHourClock = 1;
  CopyText(profile.webAddress, sizeof profile.webAddress, kDefaultWebAddress);
  CopyText(profile.productName, sizeof profile.productName, kDefaultProductName);
  CopyText(profile.noticeText, sizeof profile.noticeText, kDefaultNoticeText);
}

void LoadBrandingProfile(const std::string& path) {
  BrandingProfile& profile = Store().profile;
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    uint8_t bytes[kProfileFileSize] = {};
    size_t size = std::fread(bytes, 1, sizeof bytes, file);
    std::fclose(file);
    profile = DecodeBrandingProfile(bytes, size);
  } else {
    ApplyProfileDefaults();
  }
  if (profile.scanPeriod < 1) profile.scanPeriod = 1;
  Engine().scanPeriod = static_cast<int16_t>(static_cast<uint16_t>(profile.scanPeriod & 0xFFFF));
  profile.iconsOff = profile.iconSize == 0 ? 1 : 0;
}

}  // namespace qs
