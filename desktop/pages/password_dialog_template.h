// Dialog template 173, Set Device Password.
#pragma once

#include "desktop/sheet/page_template.h"

namespace qs {

const PageTemplate& PasswordDialogTemplate();

}  // namespace qs
