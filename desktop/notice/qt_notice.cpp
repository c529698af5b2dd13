/*
 * Turns a notice raised on any thread into a call on the presenter, which belongs to the window
 * thread. A box asked for elsewhere is queued there, and the caller sleeps on answered_ until the
 * queued call has filled in its Pending record or End has set ending_; mutex_ guards the record
 * and the wakeup. Cursor and progress calls take the same route but bring no answer back.
 */
#include "desktop/notice/qt_notice.h"

#include <QMetaObject>
#include <QThread>
#include <memory>

#include "desktop/notice/notice_presenter.h"
#include "desktop/text/latin1_text.h"

namespace qs {

NoticeAnswer QtNotice::MessageBox(NoticeOwner owner, const std::string& text,
                                  const std::string& caption, NoticeIcon icon,
                                  NoticeButtons buttons) {
  return DetailedMessageBox(owner, text, caption, icon, buttons, {});
}

NoticeAnswer QtNotice::DetailedMessageBox(NoticeOwner owner, const std::string& text,
                                          const std::string& caption, NoticeIcon icon,
                                          NoticeButtons buttons, const std::string& details) {
  if (ending_) return SafeAnswer(buttons);
  const NoticeRequest request{FromLatin1(text), FromLatin1(caption), icon,
                              buttons,          owner != nullptr,    FromLatin1(details)};
  if (QThread::currentThread() == presenter_.thread()) return presenter_.Ask(request);
  // The answer outlives this call when the program ends before the window thread got to it.
  struct Pending {
    bool done = false;
    NoticeAnswer answer = NoticeAnswer::Ok;
  };
  auto pending = std::make_shared<Pending>();
  QMetaObject::invokeMethod(
      &presenter_,
      [this, request, pending] {
        // ending_ is tested again because End may have run while the call was queued. The mutex is
        // taken after Ask returns: held while a box is open, it would block End and keep the
        // waiting thread asleep.
        const NoticeAnswer answer = ending_ ? SafeAnswer(request.buttons) : presenter_.Ask(request);
        std::lock_guard lock(mutex_);
        pending->answer = answer;
        pending->done = true;
        answered_.notify_all();
      },
      Qt::QueuedConnection);
  std::unique_lock lock(mutex_);
  answered_.wait(lock, [&] { return pending->done || ending_; });
  return pending->done ? pending->answer : SafeAnswer(buttons);
}

void QtNotice::End() {
  {
    // Set under the mutex so that the change cannot fall between a waiter's test of ending_ and
    // its going to sleep, where the notify would be lost.
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  answered_.notify_all();
}

void QtNotice::AnswerOpenBoxes() {
  presenter_.AnswerOpenBoxes();
}

void QtNotice::WaitCursor() {
  QMetaObject::invokeMethod(&presenter_, &NoticePresenter::ShowWaitCursor, Qt::AutoConnection);
}

void QtNotice::ArrowCursor() {
  QMetaObject::invokeMethod(&presenter_, &NoticePresenter::ShowArrowCursor, Qt::AutoConnection);
}

void QtNotice::ProgressText(NoticeOwner window, const std::string& text) {
  // Converted before posting, since the caller's string may be gone when a queued call runs.
  const QString shown = FromLatin1(text);
  QMetaObject::invokeMethod(
      &presenter_, [this, window, shown] { emit presenter_.progressText(window, shown); },
      Qt::AutoConnection);
}

}  // namespace qs
