#include "store/branding_profile_codec.h"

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

}  // namespace

BrandingProfile DecodeBrandingProfile(const uint8_t* bytes, size_t size) {
  BrandingProfile profile{};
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
  return profile;
}

}  // namespace qs
