#include "store/branding_profile.h"

#include <cstdio>
#include <cstring>

#include "engine/model/device_model.h"
#include "engine/model/records.h"
#include "store/branding_defaults.h"
#include "store/store_state.h"

namespace qs {

namespace {

// Reads the profile's fields in file order from the bytes actually read; a field behind the end
// of a short file stays zero.
class FieldReader {
 public:
  FieldReader(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}

  int32_t Int32() {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(Byte()) << (8 * i);
    return static_cast<int32_t>(value);
  }
  int16_t Int16() {
    uint16_t low = Byte();
    uint16_t high = Byte();
    return static_cast<int16_t>(low | (high << 8));
  }
  void Bytes(uint8_t* field, size_t width) {
    for (size_t i = 0; i < width; ++i) field[i] = Byte();
  }
  // A text without a terminator inside its width is cut: the field's last byte ends it.
  template <size_t N>
  void Text(char (&field)[N]) {
    Bytes(reinterpret_cast<uint8_t*>(field), N);
    field[N - 1] = '\0';
  }

 private:
  uint8_t Byte() {
    uint8_t byte = offset_ < size_ ? bytes_[offset_] : 0;
    ++offset_;
    return byte;
  }

  const uint8_t* bytes_;
  size_t size_;
  size_t offset_ = 0;
};

void CopyText(char* field, size_t width, const char* text) {
  std::memset(field, 0, width);
  std::strncpy(field, text, width - 1);
}

}  // namespace

BrandingProfile& Profile() {
  return Store().profile;
}

void ApplyProfileDefaults() {
  BrandingProfile& profile = Store().profile;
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

void LoadBrandingProfile() {
  BrandingProfile& profile = Store().profile;
  if (std::FILE* file = std::fopen(kProfileFileName, "rb")) {
    uint8_t bytes[kProfileFileSize] = {};
    size_t size = std::fread(bytes, 1, sizeof bytes, file);
    std::fclose(file);
    profile = BrandingProfile{};
    FieldReader in(bytes, size);
    profile.scanPeriod = in.Int32();
    profile.qualityStyle = in.Int16();
    profile.listTextColor = in.Int32();
    profile.iconSize = in.Int16();
    profile.diagnosticsLevel = in.Int16();
    profile.reservedA = in.Int16();
    profile.autoScan = in.Int16();
    profile.reservedB = in.Int16();
    profile.reservedC = in.Int16();
    profile.reservedD = in.Int16();
    profile.reservedE = in.Int16();
    profile.showRateColumn = in.Int16();
    profile.showQualityColumn = in.Int16();
    profile.twelveHourClock = in.Int16();
    in.Text(profile.webAddress);
    in.Text(profile.productName);
    in.Bytes(profile.vendorPrefix, sizeof profile.vendorPrefix);
    in.Text(profile.vendorName);
    in.Text(profile.noticeText);
  } else {
    ApplyProfileDefaults();
  }
  if (profile.scanPeriod < 1) profile.scanPeriod = 1;
  Engine().scanPeriod = static_cast<int16_t>(static_cast<uint16_t>(profile.scanPeriod & 0xFFFF));
  profile.iconsOff = profile.iconSize == 0 ? 1 : 0;
}

}  // namespace qs
