// Dialog template 110, the About page.
#pragma once

#include "desktop/sheet/page_template.h"

namespace qs {

const PageTemplate& AboutPageTemplate();

}  // namespace qs
