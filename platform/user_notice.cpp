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

NoticeAnswer RecordingNotice::MessageBox(NoticeOwner owner, const std::string& text,
                                         const std::string& caption, NoticeIcon icon,
                                         NoticeButtons buttons) {
  messages.push_back(Message{owner, text, caption, icon, buttons});
  events.push_back("box:" + caption);
  if (!answers.empty()) {
    NoticeAnswer answer = answers.front();
    answers.pop_front();
    return answer;
  }
  return buttons == NoticeButtons::YesNo ? NoticeAnswer::Yes : NoticeAnswer::Ok;
}

void RecordingNotice::ProgressText(NoticeOwner, const std::string& text) {
  events.push_back("progress:" + text);
}

}  // namespace qs
