// The system's notices for the desktop program. Called on the engine thread, a message box is
// handed to the window thread, and the engine thread waits for the answer, as a modal box makes
// the single-threaded system wait; cursors and progress texts are posted. Called on the window
// thread, everything happens at once.
#pragma once

#include "platform/user_notice.h"

namespace qs {

class NoticePresenter;

class QtNotice : public UserNotice {
 public:
  explicit QtNotice(NoticePresenter& presenter) : presenter_(presenter) {}

  NoticeAnswer MessageBox(NoticeOwner owner, const std::string& text, const std::string& caption,
                          NoticeIcon icon, NoticeButtons buttons) override;
  NoticeAnswer DetailedMessageBox(NoticeOwner owner, const std::string& text,
                                  const std::string& caption, NoticeIcon icon,
                                  NoticeButtons buttons, const std::string& details) override;
  void WaitCursor() override;
  void ArrowCursor() override;
  void ProgressText(NoticeOwner window, const std::string& text) override;

 private:
  NoticePresenter& presenter_;
};

}  // namespace qs
