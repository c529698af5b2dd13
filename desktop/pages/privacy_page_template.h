// Dialog template 109, the Privacy page.
#pragma once

#include "desktop/sheet/page_template.h"

namespace qs {

const PageTemplate& PrivacyPageTemplate();

}  // namespace qs
