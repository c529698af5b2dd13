/*
 * Builds the one shared set of services on first use and points its clock, timers and notice back
 * at its own members.
 */
#include "platform/platform_services.h"

namespace qs {

void PlatformServices::Reset() {
  clock = &monotonic;
  defaultLoop.StopAll();
  timers = &defaultLoop;
  notice = &stderrNotice;
  hostFacts = nullptr;
}

PlatformServices& Platform() {
  static PlatformServices services;
  return services;
}

}  // namespace qs
