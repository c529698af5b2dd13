// Dialog template 175, Add Device to Network.
#pragma once

#include "desktop/sheet/page_template.h"

namespace qs {

const PageTemplate& AddDeviceDialogTemplate();

}  // namespace qs
