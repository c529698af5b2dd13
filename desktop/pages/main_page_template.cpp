/*
 * Holds the Main page's layout as data: each entry gives a control's kind, number, text, position
 * and size. The table is built on the first call and shared by reference afterwards.
 * MainPageWidget finds its controls by these numbers, so a number changed here has to change there
 * too.
 */
#include "desktop/pages/main_page_template.h"

namespace qs {

const PageTemplate& MainPageTemplate() {
  using K = ControlKind;
  static const PageTemplate kTemplate{
      115,
      "Main",
      392,
      215,
      {
          {K::PushButton, 1067, "Connect", 199, 31, 50, 14},
          {K::PushButton, 1088, "Rename", 126, 197, 50, 14},
          {K::PushButton, 1087, "Enter Password", 187, 197, 56, 14},
          {K::PushButton, 1082, "Add", 257, 197, 48, 14},
          {K::DefaultPushButton, 1068, "Scan", 315, 197, 50, 14},
          {K::ListView, 1062, "", 7, 79, 379, 111},
          {K::Label, 1095, "Local Device(s) on your computer:", 7, 5, 108, 8},
          {K::RightLabel, 1083, "status", 210, 69, 142, 9},
          {K::Label, 1012, "Replace", 196, 13, 164, 8},
          {K::Label, 1090, "Powerline Devices:", 7, 69, 108, 9},
          {K::RightLabel, 1089, "Network Type: Private", 119, 69, 75, 9},
          {K::ListView, 1061, "", 7, 15, 178, 50},
          {K::Label, 1018, "", 0, 0, 0, 0, kHidden},
      },
  };
  return kTemplate;
}

}  // namespace qs
