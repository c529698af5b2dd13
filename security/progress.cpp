/*
 * Sends progress texts to one window held in file-wide state and drops them while none is set.
 * AdvanceProgress picks a fixed text by the shared step count; ShowDeviceProgress builds its own
 * text and leaves the count alone.
 */
#include "security/progress.h"

#include <cstdio>

#include "protocol/mac_text.h"

namespace qs {

namespace {
NoticeOwner g_progressWindow = nullptr;
int g_progressStep = 0;

const char* ProgressTextOf(int step) {
  switch (step) {
    case 0:
      return "Please be patient, this may take some time.";
    case 1:
      return "Working...";
    case 2:
      return "Proceeding..";
    default:
      return "Completing...";
  }
}
}  // namespace

void SetProgressWindow(NoticeOwner window) {
  g_progressWindow = window;
}

void AdvanceProgress(int stepFlag) {
  if (g_progressWindow == nullptr) return;
  // Setting a window does not reset the step, so a new run has to begin with flag 0.
  g_progressStep = stepFlag == 0 ? 0 : g_progressStep + 1;
  Notice().ProgressText(g_progressWindow, ProgressTextOf(g_progressStep));
}

void ShowDeviceProgress(int number, int count, const std::string& name, const uint8_t mac[6]) {
  if (g_progressWindow == nullptr) return;
  char text[96];
  std::snprintf(text, sizeof text, "Setting device %d of %d: %s (%s)", number, count, name.c_str(),
                MacText(mac).c_str());
  Notice().ProgressText(g_progressWindow, text);
}

}  // namespace qs
