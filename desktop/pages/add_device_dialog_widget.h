// The Add Device to Network dialog (template 175): OK checks the typed name and password on the
// engine thread and, once they pass, adds the device there, the dialog busy and showing the add's
// progress texts; then the dialog ends.
#pragma once

#include <memory>

#include "desktop/pages/engine_dialog.h"

namespace qs {

struct AddDialogState;

class AddDeviceDialogWidget : public EngineDialog {
  Q_OBJECT

 public:
  // Opens the dialog's work on the engine thread (scanning pauses). `owner` stands for the dialog
  // on the engine thread as the owner of its messages.
  AddDeviceDialogWidget(const DialogUnits& units, EngineHost& engine,
                        std::shared_ptr<AddDialogState> state, QWidget* owner);

 private:
  void Confirm() override;
  void Cancelled() override;

  std::shared_ptr<AddDialogState> state_;  // touched on the engine thread only
  const void* owner_;
};

}  // namespace qs
