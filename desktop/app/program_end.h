// How the desktop program ends when it is told to from outside: SIGINT, SIGTERM or SIGHUP, the end
// of the desktop session, or the display connection breaking (the xcb platform then calls exit()).
// Every open box gets its safe answer (OK, Cancel or No) and no new one is shown, the window
// closes as the user's close does, the engine finishes the step it is in (Set All Devices the
// device in hand), saves and stops; the program is gone within kLimitMs, if need be without
// waiting for the engine any longer.
#pragma once

#include <QElapsedTimer>
#include <QObject>

namespace qs {

class DesktopWindow;
class QtNotice;

class ProgramEnd : public QObject {
  Q_OBJECT

 public:
  static constexpr int kLimitMs = 3000;

  // Takes over the signals, the session manager's requests (a request to save its data saves the
  // database) and the application's quitting for `window`. One at a time.
  ProgramEnd(DesktopWindow& window, QtNotice& notice);
  ~ProgramEnd() override;

  // Window thread, event loop running: answers the boxes and closes the window; the engine's
  // stop then quits the application (DesktopWindow::finished).
  void Begin();
  // Window thread, where no event loop runs any more (the application quits, or exit() was
  // called): answers the boxes, stops the engine and waits here until it has saved.
  void Finish();

 private:
  void StartClock();
  int TimeLeftMs() const;
  [[noreturn]] static void GiveUp();

  DesktopWindow& window_;
  QtNotice& notice_;
  QElapsedTimer since_;
};

}  // namespace qs
