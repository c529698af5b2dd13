/*
 * Turns steps into texts for one progress line. The window and the step live in Membership(), so
 * nothing appears until SetProgressWindow has run, and the step carries over to a new window until
 * AdvanceProgress(0).
 */
#include "membership/progress.h"

#include <cstdio>

#include "membership/membership_state.h"
#include "protocol/mac_text.h"

namespace qs {

namespace {
const char* ProgressTextOf(int step) {
  // Steps from 3 up share the last text, so a check that reaches step 5 still shows
  // "Completing...".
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
  Membership().progressWindow = window;
}

void AdvanceProgress(int stepFlag) {
  MembershipState& state = Membership();
  if (state.progressWindow == nullptr) return;
  state.progressStep = stepFlag == 0 ? 0 : state.progressStep + 1;
  Notice().ProgressText(state.progressWindow, ProgressTextOf(state.progressStep));
}

void ShowDeviceProgress(int number, int count, const std::string& name, const uint8_t mac[6]) {
  if (Membership().progressWindow == nullptr) return;
  char text[96];
  std::snprintf(text, sizeof text, "Setting device %d of %d: %s (%s)", number, count, name.c_str(),
                MacText(mac).c_str());
  Notice().ProgressText(Membership().progressWindow, text);
}

}  // namespace qs
