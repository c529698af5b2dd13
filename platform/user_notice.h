// What the system tells the user outside its own windows: message boxes, the wait and arrow
// cursor, and the progress text of a running check. The GUI shows real boxes, the CLI prints to
// standard error, tests record and answer.
#pragma once

#include <string>

namespace qs {

enum class NoticeIcon { None, Information, Warning, Error, Question };
enum class NoticeButtons { Ok, OkCancel, YesNo };
enum class NoticeAnswer { Ok, Cancel, Yes, No };

// The window a message box belongs to; nullptr means no owner window.
using NoticeOwner = const void*;

class UserNotice {
 public:
  virtual ~UserNotice() = default;
  virtual NoticeAnswer MessageBox(NoticeOwner owner, const std::string& text,
                                  const std::string& caption, NoticeIcon icon,
                                  NoticeButtons buttons) = 0;
  // A message box with `details`, a longer text the user can unfold below the message. A sink
  // without room for details shows the message alone.
  virtual NoticeAnswer DetailedMessageBox(NoticeOwner owner, const std::string& text,
                                          const std::string& caption, NoticeIcon icon,
                                          NoticeButtons buttons, const std::string& details) {
    static_cast<void>(details);
    return MessageBox(owner, text, caption, icon, buttons);
  }
  virtual void WaitCursor() = 0;
  virtual void ArrowCursor() = 0;
  // Shows `text` as the progress line of `window`.
  virtual void ProgressText(NoticeOwner window, const std::string& text) = 0;
  // Whether the program is ending: boxes are answered with SafeAnswer without waiting for the
  // user, and an operation of many steps stops after the step it is in.
  virtual bool Ending() const { return false; }
};

// The answer that changes nothing: OK where it is the only button, else Cancel or No.
NoticeAnswer SafeAnswer(NoticeButtons buttons);

// Writes message boxes to standard error as "caption: text" and answers them with the safe answer
// (OK where it is the only button, else Cancel or No); cursors and progress texts are ignored.
class StderrNotice : public UserNotice {
 public:
  NoticeAnswer MessageBox(NoticeOwner owner, const std::string& text, const std::string& caption,
                          NoticeIcon icon, NoticeButtons buttons) override;
  void WaitCursor() override {}
  void ArrowCursor() override {}
  void ProgressText(NoticeOwner, const std::string&) override {}
};

// Installs the notice sink; nullptr goes back to the standard-error one.
void SetUserNotice(UserNotice* notice);
UserNotice& Notice();

}  // namespace qs
