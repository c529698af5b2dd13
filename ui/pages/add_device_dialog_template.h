// Dialog template 175, Add Device to Network.
#pragma once

#include "ui/sheet/page_template.h"

namespace qs {

const PageTemplate& AddDeviceDialogTemplate();

}  // namespace qs
