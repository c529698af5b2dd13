// A modal dialog of the desktop program, built from its template, whose OK hands the typed texts to
// a check that runs on the engine thread. While the check runs the dialog takes no input: its
// controls are disabled, the wait cursor shows, and neither Esc nor the title bar closes it (the
// check may be changing a device's keys); its progress line shows how far the check has come.
#pragma once

#include <QDialog>
#include <QPointer>
#include <functional>
#include <string>

#include "desktop/sheet/page_template.h"

namespace qs {

// The room a dialog keeps between its controls and its edges.
constexpr int kDialogMarginDlu = 7;

class DialogUnits;
class EngineHost;

class EngineDialog : public QDialog {
  Q_OBJECT

 public:
  // `owner` is the page the dialog belongs to and is centred on.
  EngineDialog(const PageTemplate& dialogTemplate, const DialogUnits& units, EngineHost& engine,
               QWidget* owner);

  // The progress line (control 1099, when the template has one) now shows `text`.
  void ShowProgress(const QString& text);
  bool Checking() const { return checking_; }

  // Esc, "Cancel" and the title bar: ignored while a check runs, else Cancelled and the dialog
  // ends with 0.
  void reject() override;

 signals:
  // A check passed and the dialog has ended.
  void checkPassed();

 protected:
  // The text of edit box `id` as the system's 8-bit text; empty when it holds a character outside
  // Latin-1, which the checks then refuse as they refuse an empty text.
  std::string EditText(int id) const;
  // Posts `check` to the engine thread with the dialog busy. Back on the window thread the dialog
  // ends with `passResult` when the check returned true; otherwise it takes input again, the focus
  // back where it was.
  void RunCheck(std::function<bool()> check, int passResult);

  EngineHost& engine_;

 private:
  // OK was pressed (the default button, also by Enter).
  virtual void Confirm() = 0;
  // The dialog is cancelled: what that undoes on the engine thread.
  virtual void Cancelled() = 0;
  void CheckEnded(bool passed, int passResult);
  void SetChecking(bool checking);

  bool checking_ = false;
  QPointer<QWidget> focused_;  // the control that had the focus when the check began
};

}  // namespace qs
