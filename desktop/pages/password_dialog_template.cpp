/*
 * Holds the Set Device Password dialog as constant data; PasswordDialogWidget hands it to its
 * EngineDialog base and then looks up label 1088 and edit box 1013 by these ids, so both sides
 * must change together.
 */
#include "desktop/pages/password_dialog_template.h"

#include "desktop/pages/password_help_text.h"

namespace qs {

const PageTemplate& PasswordDialogTemplate() {
  using K = ControlKind;
  // Built on the first call and kept, so the returned reference stays valid.
  static const PageTemplate kTemplate{
      173,
      "Set Device Password",
      195,
      172,
      {
          {K::Label, 0, "Device:", 7, 8, 25, 8},
          {K::Label, 1088, "", 61, 8, 116, 12},
          {K::Label, 0, "Password:", 8, 24, 35, 8},
          {K::EditBox, 1013, "", 60, 21, 111, 14},
          {K::Label, 0, kPasswordHelpText, 96, 42, 92, 66, kWrap},
          {K::DefaultPushButton, 1, "OK", 113, 127, 50, 14},
          {K::Label, 1099, "", 7, 128, 96, 17, kWrap},
          {K::PushButton, 2, "Cancel", 113, 151, 50, 14},
      },
  };
  return kTemplate;
}

}  // namespace qs
