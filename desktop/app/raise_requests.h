// Lets a second launch bring the running window to the front: listens on the hand-over socket
// beside the lock of the data folder and, on each request, raises and focuses the window (shown
// again when it was minimised) and answers, so that the second copy ends without a box.
#pragma once

#include <QObject>
#include <string>

#include "platform/lock_hand_over.h"

class QSocketNotifier;
class QWidget;

namespace qs {

class RaiseRequests : public QObject {
  Q_OBJECT

 public:
  explicit RaiseRequests(QWidget& window, QObject* parent = nullptr);

  // Starts listening beside the lock of `folder`, which this copy holds. False with `error` when
  // the socket cannot be made; the window then runs without it.
  bool Listen(const std::string& folder, std::string& error);

 signals:
  // The window was raised on request.
  void raised();

 private:
  void Answer();

  QWidget& window_;
  HandOverListener listener_;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace qs
