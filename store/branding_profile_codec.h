// The branding profile's file layout read from bytes in memory: every field in file order,
// little-endian, texts cut at their field's last byte.
#pragma once

#include <cstddef>
#include <cstdint>

#include "store/branding_profile.h"

namespace qs {

// The profile the first `size` bytes of a profile file hold; a field behind the end of a short
// file stays zero. Nothing is derived or clamped here: loading does that.
BrandingProfile DecodeBrandingProfile(const uint8_t* bytes, size_t size);

}  // namespace qs
