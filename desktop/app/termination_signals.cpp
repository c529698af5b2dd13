/*
 * Carries termination signals into the event loop through a socket pair: the handler writes to one
 * end, and a notifier on the other end emits terminated().
 */
#include "desktop/app/termination_signals.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <csignal>

namespace qs {

namespace {

int g_pair[2] = {-1, -1};

// Runs in signal context, where only async-signal-safe calls such as write are allowed.
void OnSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(g_pair[0], &byte, 1);
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pair) != 0) return;
  notifier_ = new QSocketNotifier(g_pair[1], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] {
    char byte = 0;
    // The byte must be taken out, or the notifier would fire again at once.
    [[maybe_unused]] const ssize_t read = ::read(g_pair[1], &byte, 1);
    emit terminated();
  });
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
  if (g_pair[0] < 0) return;
  // Default handling returns before the ends are closed, so a later signal does not write to a
  // closed descriptor.
  signal(SIGINT, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
  signal(SIGHUP, SIG_DFL);
  ::close(g_pair[0]);
  ::close(g_pair[1]);
  g_pair[0] = g_pair[1] = -1;
}

}  // namespace qs
