#include "desktop/pages/add_device_dialog_widget.h"

#include "desktop/engine_host/engine_host.h"
#include "desktop/pages/add_device_dialog_template.h"
#include "desktop/sheet/control_focus.h"
#include "page_models/add_device_dialog.h"

namespace qs {

AddDeviceDialogWidget::AddDeviceDialogWidget(const DialogUnits& units, EngineHost& engine,
                                             std::shared_ptr<AddDialogState> state, QWidget* owner)
    : EngineDialog(AddDeviceDialogTemplate(), units, engine, owner),
      state_(std::move(state)),
      owner_(owner) {
  SetControlTextSelected(this, 1088, QStringLiteral("Name"));
  SetControlTextSelected(this, 1013, QString::fromLatin1(kAddPasswordPlaceholder));
  FocusControl(this, 1088);
  engine_.Post([state = state_] { OpenAddDevice(*state); });
}

// The dialog stays open, busy, while the device is looked for and added, so that its progress line
// shows how far the add has come; it ends once the add has ended.
void AddDeviceDialogWidget::Confirm() {
  RunCheck(
      [state = state_, owner = owner_, name = EditText(1088), password = EditText(1013)] {
        if (!CheckAddDevice(owner, *state, name, password)) return false;
        AddCheckedDevice(owner, *state);
        return true;
      },
      QDialog::Rejected);
}

void AddDeviceDialogWidget::Cancelled() {
  engine_.Post([state = state_] { CancelAddDevice(*state); });
}

}  // namespace qs
