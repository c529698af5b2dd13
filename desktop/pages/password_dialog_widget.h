// The Set Device Password dialog (template 173) on the device selected on the Main page: its
// label names the device, its edit box shows the stored password, and OK checks the typed one on
// the device with the dialog's progress line showing how far the check has come.
#pragma once

#include <memory>

#include "desktop/pages/engine_dialog.h"

namespace qs {

struct PasswordDialogState;

class PasswordDialogWidget : public EngineDialog {
  Q_OBJECT

 public:
  // `state` was opened on the engine thread; `deviceLabel` and `password` are what it found.
  // `owner` stands for the dialog on the engine thread: its messages and progress texts.
  PasswordDialogWidget(const DialogUnits& units, EngineHost& engine,
                       std::shared_ptr<PasswordDialogState> state, const QString& deviceLabel,
                       const QString& password, QWidget* owner);

 private:
  void Confirm() override;
  void Cancelled() override;

  std::shared_ptr<PasswordDialogState> state_;  // touched on the engine thread only
  const void* owner_;
};

}  // namespace qs
