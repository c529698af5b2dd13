// How quillstream-cli tells the user what the GUI shows in message boxes: one "caption: text"
// line on standard error; questions answered by --yes/--no or asked on the terminal; progress
// texts as lines on standard error. Whatever the CLI answers without the user's reply is the
// safe answer (Cancel, No) unless --yes says otherwise, and it says which question it answered
// so. Once Ctrl-C or SIGTERM came, every question gets the safe answer, --yes or not, and an
// operation of many steps stops after the step in hand, as the window does when told to end.
#pragma once

#include <string>
#include <vector>

#include "platform/user_notice.h"

namespace qs::cli {

enum class PresetAnswer { Ask, Yes, No };

class CliNotice : public UserNotice {
 public:
  explicit CliNotice(PresetAnswer preset) : preset_(preset) {}
  NoticeAnswer MessageBox(NoticeOwner owner, const std::string& text, const std::string& caption,
                          NoticeIcon icon, NoticeButtons buttons) override;
  // The message, then each line of the details indented below it.
  NoticeAnswer DetailedMessageBox(NoticeOwner owner, const std::string& text,
                                  const std::string& caption, NoticeIcon icon,
                                  NoticeButtons buttons, const std::string& details) override;
  void WaitCursor() override {}
  void ArrowCursor() override {}
  void ProgressText(NoticeOwner window, const std::string& text) override;
  bool Ending() const override;

  // The texts of every message shown so far, in order (for summaries in JSON output).
  const std::vector<std::string>& Shown() const { return shown_; }

 private:
  NoticeAnswer Ask(const std::string& question, NoticeButtons buttons);

  PresetAnswer preset_;
  std::vector<std::string> shown_;
};

}  // namespace qs::cli
