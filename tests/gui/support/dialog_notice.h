// A recording notice for the dialog tests: progress texts also go to the window's progress lines
// (as the program's notice hands them on), with the text the open dialog's progress line showed
// after each; and for every message box, whether a device dialog was still open.
#pragma once

#include <QStringList>
#include <vector>

#include "tests/support/recording_notice.h"

namespace qs {
class PropertySheet;
}

namespace qs::test {

class DialogNotice : public RecordingNotice {
 public:
  NoticeAnswer MessageBox(NoticeOwner owner, const std::string& text, const std::string& caption,
                          NoticeIcon icon, NoticeButtons buttons) override;
  void ProgressText(NoticeOwner window, const std::string& text) override;

  PropertySheet* sheet = nullptr;
  QStringList progressShown;          // control 1099 of the open dialog after each text
  std::vector<bool> dialogOpenAtBox;  // by message, in order
};

}  // namespace qs::test
