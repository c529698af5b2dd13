#include "desktop/app/program_end.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "desktop/app/desktop_engine.h"
#include "desktop/app/desktop_window.h"
#include "desktop/app/termination_signals.h"
#include "desktop/notice/qt_notice.h"
#include "frontend/process_state.h"
#include "store/device_database.h"

namespace qs {

namespace {

// The one ProgramEnd exit() reaches; exit() runs its handlers on the thread that called it.
ProgramEnd* g_end = nullptr;

void FinishAtExit() {
  if (g_end != nullptr) g_end->Finish();
}

}  // namespace

ProgramEnd::ProgramEnd(DesktopWindow& window, QtNotice& notice) : window_(window), notice_(notice) {
  // What the engine thread reads must outlive FinishAtExit, which waits for that thread.
  MakeProcessState();
  static const bool registered = std::atexit(FinishAtExit) == 0;
  if (!registered) std::fprintf(stderr, "quillstream: cannot watch for the end of the program\n");
  g_end = this;
  auto* termination = new TerminationSignals(this);
  connect(termination, &TerminationSignals::terminated, this, &ProgramEnd::Begin);
  // The session is ending: what the user did is kept now, whether or not it goes on.
  connect(qApp, &QGuiApplication::commitDataRequest, this,
          [this](QSessionManager&) { window_.Host().Post(SaveDatabase); });
  connect(qApp, &QCoreApplication::aboutToQuit, this, &ProgramEnd::Finish);
}

ProgramEnd::~ProgramEnd() {
  if (g_end == this) g_end = nullptr;
}

void ProgramEnd::Begin() {
  StartClock();
  notice_.End();
  notice_.AnswerOpenBoxes();
  window_.Sheet().close();
  QTimer::singleShot(TimeLeftMs(), this, &ProgramEnd::GiveUp);
}

void ProgramEnd::Finish() {
  if (QThread::currentThread() != thread()) return;
  StartClock();
  notice_.End();
  // No widget is touched: the display may be gone.
  CloseEngine(window_.Host());
  if (!window_.Host().WaitStopped(TimeLeftMs())) GiveUp();
}

void ProgramEnd::StartClock() {
  if (!since_.isValid()) since_.start();
}

int ProgramEnd::TimeLeftMs() const {
  return static_cast<int>(std::max<qint64>(0, kLimitMs - since_.elapsed()));
}

void ProgramEnd::GiveUp() {
  std::fprintf(stderr,
               "quillstream: the engine did not stop in time; ending without its last save.\n");
  std::_Exit(1);
}

}  // namespace qs
