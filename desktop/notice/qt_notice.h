// The system's notices for the desktop program. Called on the engine thread, a message box is
// handed to the window thread, and the engine thread waits for the answer, as a modal box makes
// the single-threaded system wait; cursors and progress texts are posted. Called on the window
// thread, everything happens at once. Once the program is ending (End) every box is answered with
// its safe answer: an engine thread waiting for one is woken with it, and no new box is shown.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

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
  bool Ending() const override { return ending_; }

  // From now on every box gets its safe answer without being shown; an engine thread waiting for
  // one is woken with it. Any thread; no widget is touched.
  void End();
  // Window thread: answers the boxes that are open now with their safe answers.
  void AnswerOpenBoxes();

 private:
  NoticePresenter& presenter_;
  std::atomic<bool> ending_ = false;
  std::mutex mutex_;
  std::condition_variable answered_;
};

}  // namespace qs
