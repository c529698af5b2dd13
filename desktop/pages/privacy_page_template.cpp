/*
 * Holds the Privacy page's controls as constant data from which PrivacyPageWidget builds itself.
 * The controls with a nonzero id are the ones that class looks up: edit box 1028, buttons 1062,
 * 1080 and 1081, and label 1099. An id or control kind changed here must be changed there too,
 * since its constructor uses the buttons it finds without a null check.
 */
#include "desktop/pages/privacy_page_template.h"

namespace qs {

const PageTemplate& PrivacyPageTemplate() {
  using K = ControlKind;
  // Built once, on the first call. The progress label starts at 195, just under the lower group
  // box, which ends at 102 + 88 = 190.
  static const PageTemplate kTemplate{
      109,
      "Privacy",
      378,
      215,
      {
          {K::Label, 0,
           "Use this screen to create a Private Network that provides you with extra security.", 14,
           8, 261, 11},
          {K::GroupBox, 0, "Private Network Name", 15, 21, 329, 40},
          {K::EditBox, 1028, "", 23, 33, 105, 14},
          {K::Label, 0, "OR", 145, 36, 12, 8},
          {K::PushButton, 1062, "Use Default (Public Network)", 176, 33, 110, 14},
          {K::Label, 0,
           "Do not share the network name with others you do not want to be part of this network.",
           24, 50, 287, 10},
          {K::Label, 0, "After setting the name above, choose how it will be applied below:", 49,
           76, 221, 8},
          {K::GroupBox, 0, "Place On This Network", 14, 102, 344, 88},
          {K::Label, 0,
           "Only the device attached to this computer (the Local Device).\n(Isolates this computer "
           "from others):",
           46, 119, 203, 20, kWrap},
          {K::PushButton, 1080, "Set Local Device Only", 265, 121, 78, 14},
          {K::Label, 0, "OR", 293, 145, 12, 8},
          {K::Label, 0,
           "ALL devices whose Password has been entered.\n(They communicate together but are "
           "isolated from devices with a different network name)",
           46, 152, 202, 25, kWrap},
          {K::PushButton, 1081, "Set All Devices", 266, 159, 78, 14},
          // The progress line of a running operation, below the template's own controls.
          {K::Label, 1099, "", 14, 195, 344, 9},
      },
  };
  return kTemplate;
}

}  // namespace qs
