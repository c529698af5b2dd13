#include "desktop/notice/qt_notice.h"

#include <QMetaObject>
#include <QThread>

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
  const NoticeRequest request{FromLatin1(text), FromLatin1(caption), icon,
                              buttons,          owner != nullptr,    FromLatin1(details)};
  if (QThread::currentThread() == presenter_.thread()) return presenter_.Ask(request);
  NoticeAnswer answer = NoticeAnswer::Ok;
  QMetaObject::invokeMethod(
      &presenter_, [this, &request, &answer] { answer = presenter_.Ask(request); },
      Qt::BlockingQueuedConnection);
  return answer;
}

void QtNotice::WaitCursor() {
  QMetaObject::invokeMethod(&presenter_, &NoticePresenter::ShowWaitCursor, Qt::AutoConnection);
}

void QtNotice::ArrowCursor() {
  QMetaObject::invokeMethod(&presenter_, &NoticePresenter::ShowArrowCursor, Qt::AutoConnection);
}

void QtNotice::ProgressText(NoticeOwner window, const std::string& text) {
  const QString shown = FromLatin1(text);
  QMetaObject::invokeMethod(
      &presenter_, [this, window, shown] { emit presenter_.progressText(window, shown); },
      Qt::AutoConnection);
}

}  // namespace qs
