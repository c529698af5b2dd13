// What a page needs to be built: the engine to post requests to, the dialog units, and the
// branding profile as it was loaded (the engine thread owns the live one; its only change during
// a run, AutoScan, reaches the pages through the snapshots).
#pragma once

#include "desktop/sheet/dialog_units.h"
#include "store/branding_profile.h"

namespace qs {

class EngineHost;

struct PageContext {
  EngineHost& engine;
  const DialogUnits& units;
  BrandingProfile profile;
};

}  // namespace qs
