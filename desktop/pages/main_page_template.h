// Dialog template 115, the Main page.
#pragma once

#include "desktop/sheet/page_template.h"

namespace qs {

const PageTemplate& MainPageTemplate();

}  // namespace qs
