// The HomePlug AV family (with AV2): the stations of the AV network behind an adapter, as its
// local device's network information lists them.
#pragma once

#include "engine/family_driver.h"

namespace qs {

FamilyDriver& AvDriver();

}  // namespace qs
