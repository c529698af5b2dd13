/*
 * Builds the layout of the Add Device dialog once and returns the same constant on later calls.
 * AddDeviceDialogWidget fills and reads the name in 1088 and the password in 1013, so those ids
 * must stay the same in both.
 */
#include "desktop/pages/add_device_dialog_template.h"

#include "desktop/pages/password_help_text.h"

namespace qs {

const PageTemplate& AddDeviceDialogTemplate() {
  using K = ControlKind;
  static const PageTemplate kTemplate{
      175,
      "Add Device to Network",
      192,
      157,
      {
          {K::Label, 0, "Device Name:", 7, 8, 45, 8},
          {K::EditBox, 1088, "", 89, 7, 96, 14},
          {K::Label, 0, "Password:", 8, 26, 35, 8},
          {K::EditBox, 1013, "", 90, 23, 95, 14},
          {K::Label, 0, kPasswordHelpText, 92, 42, 92, 66, kWrap},
          {K::DefaultPushButton, 1, "OK", 117, 113, 50, 14},
          {K::Label, 1099, "", 7, 113, 104, 24, kWrap},
          {K::PushButton, 2, "Cancel", 117, 136, 50, 14},
      },
  };
  return kTemplate;
}

}  // namespace qs
