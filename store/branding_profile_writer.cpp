/*
 * Builds the fixed-width file image of a profile in memory and hands the finished bytes to
 * WriteOutputFile in one piece. The calls in BrandingProfileBytes must keep the order and widths
 * that DecodeBrandingProfile reads: the format has no tags or lengths, so one field moved or
 * resized shifts everything behind it.
 */
#include "store/branding_profile_writer.h"

#include <cstring>

#include "platform/safe_file.h"

namespace qs {

namespace {

class FieldWriter {
 public:
  void Int32(int32_t value) {
    for (int i = 0; i < 4; ++i)
      bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
  }
  void Int16(int16_t value) {
    // Shifting the unsigned value puts the low byte first whatever the host's byte order: 310 is
    // 0x0136 and goes out as 36 01.
    for (int i = 0; i < 2; ++i)
      bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(value) >> (8 * i)));
  }
  void Bytes(const uint8_t* field, size_t width) {
    bytes.insert(bytes.end(), field, field + width);
  }
  // The text up to its terminator, at most the width less one, then zero bytes.
  template <size_t N>
  void Text(const char (&field)[N]) {
    // Searching only N - 1 bytes leaves room for at least one zero, and text plus padding always
    // make N bytes: 20 characters in a 64-byte field are followed by 44 zeros.
    const size_t length = strnlen(field, N - 1);
    bytes.insert(bytes.end(), field, field + length);
    bytes.insert(bytes.end(), N - length, 0);
  }

  std::vector<uint8_t> bytes;
};

}  // namespace

std::vector<uint8_t> BrandingProfileBytes(const BrandingProfile& profile) {
  FieldWriter out;
  out.Int32(profile.scanPeriod);
  out.Int16(profile.qualityStyle);
  out.Int32(profile.listTextColor);
  out.Int16(profile.iconSize);
  out.Int16(profile.diagnosticsLevel);
  out.Int16(profile.reservedA);
  out.Int16(profile.autoScan);
  out.Int16(profile.reservedB);
  out.Int16(profile.reservedC);
  out.Int16(profile.reservedD);
  out.Int16(profile.reservedE);
  out.Int16(profile.showRateColumn);
  out.Int16(profile.showQualityColumn);
  out.Int16(profile.twelveHourClock);
  out.Text(profile.webAddress);
  out.Text(profile.productName);
  out.Bytes(profile.vendorPrefix, sizeof profile.vendorPrefix);
  out.Text(profile.vendorName);
  out.Text(profile.noticeText);
  return out.bytes;
}

bool WriteBrandingProfile(const BrandingProfile& profile, const std::string& path,
                          std::string& reason) {
  const std::vector<uint8_t> bytes = BrandingProfileBytes(profile);
  return WriteOutputFile(path, std::string(bytes.begin(), bytes.end()), reason) ==
         OutputOutcome::Written;
}

}  // namespace qs
