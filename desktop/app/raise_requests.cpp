/*
 * Has the event loop watch the listening socket and brings the window forward once a raise request
 * has been answered.
 */
#include "desktop/app/raise_requests.h"

#include <QSocketNotifier>
#include <QWidget>

namespace qs {

RaiseRequests::RaiseRequests(QWidget& window, QObject* parent) : QObject(parent), window_(window) {}

bool RaiseRequests::Listen(const std::string& folder, std::string& error) {
  if (!listener_.Listen(folder, error)) return false;
  notifier_ = new QSocketNotifier(listener_.Fd(), QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &RaiseRequests::Answer);
  return true;
}

void RaiseRequests::Answer() {
  if (!listener_.AnswerRaise()) return;
  // Only the minimised bit is cleared, so a window that was maximised before comes back maximised.
  window_.setWindowState((window_.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  window_.show();
  window_.raise();
  window_.activateWindow();
  emit raised();
}

}  // namespace qs
