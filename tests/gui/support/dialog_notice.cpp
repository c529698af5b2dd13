/*
 * Records, beside what the base notice keeps, what an open device dialog showed when a box or
 * progress text arrived. Both overrides find that dialog through `sheet`, which has to be set once
 * the window exists.
 */
#include "tests/gui/support/dialog_notice.h"

#include <QApplication>
#include <QLabel>

#include "desktop/pages/engine_dialog.h"
#include "desktop/sheet/property_sheet.h"

namespace qs::test {

namespace {
EngineDialog* OpenDialog(PropertySheet* sheet) {
  if (sheet == nullptr) return nullptr;
  // A closed dialog can stay a child until its deferred deletion, so only a visible one counts.
  for (EngineDialog* dialog : sheet->findChildren<EngineDialog*>())
    if (dialog->isVisible()) return dialog;
  return nullptr;
}
}  // namespace

NoticeAnswer DialogNotice::MessageBox(NoticeOwner owner, const std::string& text,
                                      const std::string& caption, NoticeIcon icon,
                                      NoticeButtons buttons) {
  dialogOpenAtBox.push_back(OpenDialog(sheet) != nullptr);
  return RecordingNotice::MessageBox(owner, text, caption, icon, buttons);
}

void DialogNotice::ProgressText(NoticeOwner window, const std::string& text) {
  RecordingNotice::ProgressText(window, text);
  if (sheet == nullptr) return;
  sheet->ShowProgress(window, QString::fromLatin1(text));
  EngineDialog* dialog = OpenDialog(sheet);
  const auto* line = dialog != nullptr ? dialog->findChild<QLabel*>("id1099") : nullptr;
  // Without a dialog or line an empty string goes in, keeping entries in step with the texts
  // shown.
  progressShown << (line != nullptr ? line->text() : QString());
}

}  // namespace qs::test
