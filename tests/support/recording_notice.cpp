/*
 * Records what the program tells its user and replies without anyone at the screen. Both kinds of
 * box go through MessageBox, so they share one message list, one event log and one queue of
 * answers.
 */
#include "tests/support/recording_notice.h"

namespace qs {

NoticeAnswer RecordingNotice::MessageBox(NoticeOwner owner, const std::string& text,
                                         const std::string& caption, NoticeIcon icon,
                                         NoticeButtons buttons) {
  messages.push_back(Message{owner, text, caption, icon, buttons, {}});
  events.push_back("box:" + caption);
  // Queued answers are used up front first, whatever buttons the box offers.
  if (!answers.empty()) {
    NoticeAnswer answer = answers.front();
    answers.pop_front();
    return answer;
  }
  return buttons == NoticeButtons::YesNo ? NoticeAnswer::Yes : NoticeAnswer::Ok;
}

NoticeAnswer RecordingNotice::DetailedMessageBox(NoticeOwner owner, const std::string& text,
                                                 const std::string& caption, NoticeIcon icon,
                                                 NoticeButtons buttons,
                                                 const std::string& details) {
  const NoticeAnswer answer = MessageBox(owner, text, caption, icon, buttons);
  // MessageBox has just appended this box, so back() is its record.
  messages.back().details = details;
  return answer;
}

void RecordingNotice::ProgressText(NoticeOwner, const std::string& text) {
  events.push_back("progress:" + text);
}

}  // namespace qs
