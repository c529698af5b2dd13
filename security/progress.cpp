#include "security/progress.h"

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
  g_progressStep = stepFlag == 0 ? 0 : g_progressStep + 1;
  Notice().ProgressText(g_progressWindow, ProgressTextOf(g_progressStep));
}

}  // namespace qs
