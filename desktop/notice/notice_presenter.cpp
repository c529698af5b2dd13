/*
 * Shows a notice as an application-modal message box and returns the answer once the box closes.
 * Ask runs a nested event loop, so another Ask may start inside it; open_ then holds the boxes as
 * a stack, outermost first, which AnswerOpenBoxes walks backwards. waitDepth_ counts the wait
 * cursors still in place, and Ask consults it to lay a normal arrow over them while a box is open.
 */
#include "desktop/notice/notice_presenter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <algorithm>

namespace qs {

namespace {

QMessageBox::Icon BoxIcon(NoticeIcon icon) {
  switch (icon) {
    case NoticeIcon::Information:
      return QMessageBox::Information;
    case NoticeIcon::Warning:
      return QMessageBox::Warning;
    case NoticeIcon::Error:
      return QMessageBox::Critical;
    case NoticeIcon::Question:
      return QMessageBox::Question;
    case NoticeIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

NoticeAnswer NoticePresenter::Ask(const NoticeRequest& request) {
  QMessageBox box(BoxIcon(request.icon), request.caption, request.text, QMessageBox::NoButton,
                  request.owned ? window_ : nullptr);
  box.setTextFormat(Qt::PlainText);
  if (!request.details.isEmpty()) box.setDetailedText(request.details);
  box.setWindowModality(Qt::ApplicationModal);
  switch (request.buttons) {
    case NoticeButtons::Ok:
      box.setStandardButtons(QMessageBox::Ok);
      break;
    case NoticeButtons::OkCancel:
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      box.setEscapeButton(QMessageBox::Cancel);
      break;
    case NoticeButtons::YesNo:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      box.setEscapeButton(QMessageBox::No);
      break;
  }
  // Remembered because waitDepth_ may change while the box runs, and the cursor's set and restore
  // must match.
  const bool lifted = waitDepth_ > 0;
  if (lifted) QApplication::setOverrideCursor(Qt::ArrowCursor);
  open_.push_back(&box);
  const int answer = box.exec();
  // The box lives in this call's frame, so its pointer must leave open_ before Ask returns.
  open_.erase(std::find(open_.begin(), open_.end(), &box));
  if (lifted) QApplication::restoreOverrideCursor();
  switch (answer) {
    case QMessageBox::Ok:
      return NoticeAnswer::Ok;
    case QMessageBox::Cancel:
      return NoticeAnswer::Cancel;
    case QMessageBox::Yes:
      return NoticeAnswer::Yes;
    case QMessageBox::No:
      return NoticeAnswer::No;
    default:  // ended without a button, as when the application quits
      return SafeAnswer(request.buttons);
  }
}

void NoticePresenter::AnswerOpenBoxes() {
  // Innermost first: each box's loop ends before the one around it.
  for (auto box = open_.rbegin(); box != open_.rend(); ++box) {
    QMessageBox* shown = *box;
    const QList<QAbstractButton*> buttons = shown->buttons();
    QAbstractButton* safe = shown->escapeButton();
    // Ask sets no escape button on an Ok-only box, so its single button is taken instead.
    if (safe == nullptr && buttons.size() == 1) safe = buttons.front();
    if (safe != nullptr)
      safe->click();
    else
      shown->done(QMessageBox::NoButton);
  }
}

void NoticePresenter::ShowWaitCursor() {
  waitDepth_ += 1;
  QApplication::setOverrideCursor(Qt::WaitCursor);
}

void NoticePresenter::ShowArrowCursor() {
  // A call without a matching ShowWaitCursor is ignored, so it cannot remove an override cursor
  // set elsewhere.
  if (waitDepth_ == 0) return;
  waitDepth_ -= 1;
  QApplication::restoreOverrideCursor();
}

}  // namespace qs
