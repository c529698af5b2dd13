// A notice sink for tests: records every message box, cursor change and progress text, and
// answers message boxes from a queue (OK, or Yes, when empty).
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/user_notice.h"

namespace qs {

class RecordingNotice : public UserNotice {
 public:
  struct Message {
    NoticeOwner owner;
    std::string text;
    std::string caption;
    NoticeIcon icon;
    NoticeButtons buttons;
    std::string details;
  };
  NoticeAnswer MessageBox(NoticeOwner owner, const std::string& text, const std::string& caption,
                          NoticeIcon icon, NoticeButtons buttons) override;
  // Recorded as a message box (through MessageBox), with its details.
  NoticeAnswer DetailedMessageBox(NoticeOwner owner, const std::string& text,
                                  const std::string& caption, NoticeIcon icon,
                                  NoticeButtons buttons, const std::string& details) override;
  void WaitCursor() override { events.push_back("wait"); }
  void ArrowCursor() override { events.push_back("arrow"); }
  void ProgressText(NoticeOwner window, const std::string& text) override;

  std::vector<Message> messages;
  // "wait", "arrow", "box:<caption>" and "progress:<text>" in the order they happened.
  std::vector<std::string> events;
  std::deque<NoticeAnswer> answers;
};

}  // namespace qs
