// Shows the system's message boxes, wait cursor and progress texts on the window thread, whatever
// thread raised them. Boxes are application-modal and plain text; the wait cursor is lifted while
// a box is open.
#pragma once

#include <QObject>
#include <QString>
#include <vector>

#include "platform/user_notice.h"

class QMessageBox;
class QWidget;

namespace qs {

struct NoticeRequest {
  QString text;
  QString caption;
  NoticeIcon icon = NoticeIcon::None;
  NoticeButtons buttons = NoticeButtons::Ok;
  bool owned = false;  // centred on the window rather than the screen
  QString details;     // unfolded below the message on request; none when empty
};

class NoticePresenter : public QObject {
  Q_OBJECT

 public:
  explicit NoticePresenter(QObject* parent = nullptr) : QObject(parent) {}

  // The window owned boxes are centred on.
  void SetWindow(QWidget* window) { window_ = window; }

  // Shows the box and returns the answer; a box closed without a button gives the safe answer.
  // Tests override it to answer without a human.
  virtual NoticeAnswer Ask(const NoticeRequest& request);
  // Answers every box Ask has open with its safe answer.
  void AnswerOpenBoxes();

 public slots:
  void ShowWaitCursor();
  void ShowArrowCursor();

 signals:
  // The progress line of the window `owner` (a page or dialog) is now `text`.
  void progressText(const void* owner, const QString& text);

 protected:
  QWidget* window_ = nullptr;

 private:
  int waitDepth_ = 0;
  std::vector<QMessageBox*> open_;  // innermost last
};

}  // namespace qs
