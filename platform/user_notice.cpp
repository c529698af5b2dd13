#include "platform/user_notice.h"

#include <cstdio>

namespace qs {

namespace {
StderrNotice g_stderrNotice;
UserNotice* g_notice = &g_stderrNotice;
}  // namespace

void SetUserNotice(UserNotice* notice) {
  g_notice = notice != nullptr ? notice : &g_stderrNotice;
}
UserNotice& Notice() {
  return *g_notice;
}

NoticeAnswer StderrNotice::MessageBox(NoticeOwner, const std::string& text,
                                      const std::string& caption, NoticeIcon,
                                      NoticeButtons buttons) {
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  return buttons == NoticeButtons::YesNo ? NoticeAnswer::No : NoticeAnswer::Ok;
}

}  // namespace qs
