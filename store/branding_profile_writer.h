// Writes a branding profile file: the 267 bytes of OEMPrefs.dat in the order and widths the
// profile is read with, so users can switch features (the Diagnostics page, the scan pacing, the
// clock form) and brand a build without a hex editor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/branding_profile.h"

namespace qs {

// The file's bytes for `profile` (little-endian numbers, texts cut to their field width less
// one and padded with zero bytes; iconsOff is derived when reading and not stored).
std::vector<uint8_t> BrandingProfileBytes(const BrandingProfile& profile);

// Writes them to `path` as a file the user named for output (WriteOutputFile): a missing or
// regular file is written atomically, anything else refused. False with `reason` when not.
bool WriteBrandingProfile(const BrandingProfile& profile, const std::string& path,
                          std::string& reason);

}  // namespace qs
