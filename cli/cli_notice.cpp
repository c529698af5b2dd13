#include "cli/cli_notice.h"

#include <cstdio>
#include <string>

#include "cli/terminal_input.h"

namespace qs::cli {

NoticeAnswer CliNotice::MessageBox(NoticeOwner owner, const std::string& text,
                                   const std::string& caption, NoticeIcon icon,
                                   NoticeButtons buttons) {
  return DetailedMessageBox(owner, text, caption, icon, buttons, {});
}

NoticeAnswer CliNotice::DetailedMessageBox(NoticeOwner, const std::string& text,
                                           const std::string& caption, NoticeIcon,
                                           NoticeButtons buttons, const std::string& details) {
  shown_.push_back(caption + ": " + text);
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  size_t start = 0;
  while (start < details.size()) {
    size_t end = details.find('\n', start);
    if (end == std::string::npos) end = details.size();
    std::fprintf(stderr, "  %s\n", details.substr(start, end - start).c_str());
    start = end + 1;
  }
  std::fflush(stderr);
  if (buttons == NoticeButtons::Ok) return NoticeAnswer::Ok;
  return Ask(buttons);
}

NoticeAnswer CliNotice::Ask(NoticeButtons buttons) {
  const bool yesNo = buttons == NoticeButtons::YesNo;
  const NoticeAnswer yes = yesNo ? NoticeAnswer::Yes : NoticeAnswer::Ok;
  const NoticeAnswer no = yesNo ? NoticeAnswer::No : NoticeAnswer::Cancel;
  const char* yesText = yesNo ? "yes" : "ok";
  const char* noText = yesNo ? "no" : "cancel";
  if (preset_ != PresetAnswer::Ask) {
    const bool answer = preset_ == PresetAnswer::Yes;
    std::fprintf(stderr, "(answered %s)\n", answer ? yesText : noText);
    return answer ? yes : no;
  }
  std::string reply;
  const std::string prompt = std::string("Answer [") + yesText + "/" + noText + "]: ";
  if (!AskOnTerminal(prompt, reply)) {
    std::fprintf(stderr, "(no terminal to ask on: answered %s; --yes answers %s)\n", noText,
                 yesText);
    return no;
  }
  const bool accepted = !reply.empty() && (reply[0] == 'y' || reply[0] == 'Y' ||
                                           (!yesNo && (reply[0] == 'o' || reply[0] == 'O')));
  return accepted ? yes : no;
}

void CliNotice::ProgressText(NoticeOwner, const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
}

}  // namespace qs::cli
