/*
 * Tests typed names and passwords by length, and tells the user when one is refused.
 */
#include "page_models/name_checks.h"

#include <algorithm>

#include "membership/av_device_key.h"
#include "platform/user_notice.h"

namespace qs {

namespace {
bool CheckLength(const std::string& text, const char* message) {
  if (text.size() >= 4 && text.size() <= 24) return true;
  Notice().MessageBox(nullptr, message, "Invalid Entry", NoticeIcon::Error, NoticeButtons::Ok);
  return false;
}
}  // namespace

bool CheckNameLength(const std::string& text) {
  return CheckLength(text, kInvalidNetworkNameText);
}

bool CheckDevicePassword(const std::string& text) {
  return CheckLength(text, kInvalidDevicePasswordText);
}

// The AV form is tried first and silently, so a refusal shows one message. Failing it is not
// final: 20 characters with one outside codes 32 to 126 still pass by the 4 to 24 rule.
bool CheckAvDevicePassword(const std::string& text) {
  const bool avForm =
      text.size() >= 12 && text.size() <= kAvDevicePasswordMax &&
      std::all_of(text.begin(), text.end(), [](char c) { return c >= 32 && c < 127; });
  return avForm || CheckDevicePassword(text);
}

}  // namespace qs
