/*
 * Reads and flips the profile's autoScan in memory; a flip also passes the new value to
 * SetScanningEnabled.
 */
#include "page_models/about_page.h"

#include "engine/model/device_model.h"
#include "store/branding_profile.h"

namespace qs {

bool AutoScanTicked() {
  return Profile().autoScan != 0;
}

void ToggleAutoScan() {
  BrandingProfile& profile = Profile();
  profile.autoScan = profile.autoScan == 0 ? 1 : 0;
  SetScanningEnabled(profile.autoScan);
}

}  // namespace qs
