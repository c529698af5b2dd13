/*
 * Builds the About page's layout once, on the first call, and returns the same constant from then
 * on. The texts of 1093, 1094 and 1096 to 1098 are placeholders that AboutPageWidget::Enter
 * replaces; the widget finds its controls by these ids, so the two must change together.
 */
#include "desktop/pages/about_page_template.h"

namespace qs {

const PageTemplate& AboutPageTemplate() {
  using K = ControlKind;
  static const PageTemplate kTemplate{
      110,
      "About",
      378,
      215,
      {
          {K::Label, 0, "Version:", 206, 68, 33, 8},
          {K::Label, 1098, "1.0.0", 242, 68, 68, 8},
          {K::Label, 1096, "Quillstream Utility", 51, 69, 153, 8},
          {K::CheckBox, 1010, "AutoScan", 16, 137, 47, 10},
          {K::CheckBox, 1011, "Show Icons", 80, 137, 53, 10, kHidden},
          {K::CheckBox, 1012, "Notifications", 150, 137, 60, 10},
          {K::GroupBox, 0, "Preferences: ", 7, 123, 361, 66},
          {K::Label, 1094, "", 51, 81, 259, 8},
          {K::PushButton, 1093, "", 52, 97, 112, 14, kHidden | kFlat},
          {K::Label, 1097, "Released 3/31/05", 234, 112, 106, 8},
      },
  };
  return kTemplate;
}

}  // namespace qs
