/*
 * Builds the Diagnostics page's layout once and returns the same constant afterwards. Ids count
 * within one page: 1093 and 1094 are buttons here but other controls on the About page, so they
 * must be looked up from the page itself.
 */
#include "desktop/pages/diagnostics_page_template.h"

namespace qs {

const PageTemplate& DiagnosticsPageTemplate() {
  using K = ControlKind;
  static const PageTemplate kTemplate{
      171,
      "Diagnostics",
      378,
      215,
      {
          {K::ListView, 1086, "Tech", 7, 7, 363, 73},
          {K::Label, 0, "Remote Device History (Log)", 7, 87, 93, 8},
          {K::ListView, 1085, "List2", 7, 96, 363, 88},
          {K::PushButton, 1094, "Delete...", 10, 192, 54, 14},
          {K::PushButton, 1092, "Email Report...", 83, 192, 54, 14},
          {K::PushButton, 1084, "Save Report...", 207, 192, 63, 14},
          {K::PushButton, 1093, "Print Report...", 283, 192, 54, 14},
      },
  };
  return kTemplate;
}

}  // namespace qs
