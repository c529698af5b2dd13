// Text of a fixed-width character field of a stored record: up to the first zero byte, and never
// past the field's width even when a file left it without a terminator.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

namespace qs {

template <size_t N>
std::string FieldText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

// Copies `text` into a field, cut to leave room for the terminator, the rest zero-filled.
template <size_t N>
void SetFieldText(char (&field)[N], const std::string& text, size_t maxLength = N - 1) {
  size_t length = std::min({text.size(), maxLength, N - 1});
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), length);
}

}  // namespace qs
