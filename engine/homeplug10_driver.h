// The HomePlug 1.0 family (with its High Speed kind): the devices of an adapter's table.
#pragma once

#include "engine/family_driver.h"

namespace qs {

FamilyDriver& HomePlug10Driver();

}  // namespace qs
