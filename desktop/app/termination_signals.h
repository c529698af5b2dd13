// SIGINT, SIGTERM and SIGHUP as a Qt signal: the handler only writes a byte to a socket pair, and
// the event loop turns it into terminated().
#pragma once

#include <QObject>

class QSocketNotifier;

namespace qs {

class TerminationSignals : public QObject {
  Q_OBJECT

 public:
  explicit TerminationSignals(QObject* parent = nullptr);
  ~TerminationSignals() override;

 signals:
  void terminated();

 private:
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace qs
