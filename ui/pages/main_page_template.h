// Dialog template 115, the Main page.
#pragma once

#include "ui/sheet/page_template.h"

namespace qs {

const PageTemplate& MainPageTemplate();

}  // namespace qs
