#include "page_models/name_checks.h"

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

}  // namespace qs
