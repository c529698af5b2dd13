/*
 * Routes notices to the installed sink, by default one that prints and answers at once without
 * waiting for input.
 */
#include "platform/user_notice.h"

#include <cstdio>

#include "platform/platform_services.h"

namespace qs {

void SetUserNotice(UserNotice* notice) {
  // Only the pointer is kept, so the sink must outlive its use or be replaced first.
  Platform().notice = notice != nullptr ? notice : &Platform().stderrNotice;
}
UserNotice& Notice() {
  return *Platform().notice;
}

NoticeAnswer SafeAnswer(NoticeButtons buttons) {
  switch (buttons) {
    case NoticeButtons::OkCancel:
      return NoticeAnswer::Cancel;
    case NoticeButtons::YesNo:
      return NoticeAnswer::No;
    case NoticeButtons::Ok:
      // Leaves the switch for the final return, which also covers a value outside the enumeration.
      break;
  }
  return NoticeAnswer::Ok;
}

NoticeAnswer StderrNotice::MessageBox(NoticeOwner, const std::string& text,
                                      const std::string& caption, NoticeIcon,
                                      NoticeButtons buttons) {
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  return SafeAnswer(buttons);
}

}  // namespace qs
