// Dialog template 171, the Diagnostics page.
#pragma once

#include "desktop/sheet/page_template.h"

namespace qs {

const PageTemplate& DiagnosticsPageTemplate();

}  // namespace qs
