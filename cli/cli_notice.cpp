/*
 * Puts message boxes on standard error and turns questions into answers. Both box methods meet in
 * DetailedMessageBox, which records and prints the message, then passes anything but a plain OK
 * box to Ask. Ask tries interruption, then the preset, then the terminal, and writes a line for an
 * answer that no typed y, n, o or c decided.
 */
#include "cli/cli_notice.h"

#include <cstdio>
#include <string>

#include "cli/session.h"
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
  // Empty details print nothing, and a final newline adds no blank line: "a\nb\n" gives two lines,
  // because `start` then equals the size.
  size_t start = 0;
  while (start < details.size()) {
    size_t end = details.find('\n', start);
    if (end == std::string::npos) end = details.size();
    std::fprintf(stderr, "  %s\n", details.substr(start, end - start).c_str());
    start = end + 1;
  }
  std::fflush(stderr);
  if (buttons == NoticeButtons::Ok) return NoticeAnswer::Ok;
  return Ask(caption + ": " + text, buttons);
}

NoticeAnswer CliNotice::Ask(const std::string& question, NoticeButtons buttons) {
  const bool yesNo = buttons == NoticeButtons::YesNo;
  const NoticeAnswer yes = yesNo ? NoticeAnswer::Yes : NoticeAnswer::Ok;
  const NoticeAnswer no = SafeAnswer(buttons);
  const char* yesText = yesNo ? "Yes" : "OK";
  const char* noText = yesNo ? "No" : "Cancel";
  // The question on one line, as the user saw it above.
  std::string asked = question;
  for (char& c : asked)
    if (c == '\n') c = ' ';
  // Logs the answer with its reason; the typed replies below return directly, since the user
  // already knows them.
  auto answered = [&](bool accepted, const std::string& why) {
    std::fprintf(stderr, "quillstream-cli: answered %s to \"%s\" (%s)\n",
                 accepted ? yesText : noText, asked.c_str(), why.c_str());
    std::fflush(stderr);
    return accepted ? yes : no;
  };
  // Tested before the preset so that an interruption outranks --yes.
  if (Ending()) return answered(false, "the program is ending");
  if (preset_ == PresetAnswer::Yes) return answered(true, "--yes");
  if (preset_ == PresetAnswer::No) return answered(false, "--no");
  std::string reply;
  const std::string prompt = std::string("Answer [") + yesText + "/" + noText + "]: ";
  const bool read = AskOnTerminal(prompt, reply);
  // Ctrl-C at the prompt ends the wait for a reply.
  if (Ending()) return answered(false, "the program is ending");
  if (!read) return answered(false, std::string("no terminal to ask on; --yes answers ") + yesText);
  const char first = reply.empty() ? '\0' : reply[0];
  // Only the first letter counts. "y" also accepts an OK/Cancel question, while "o" and "c" count
  // there alone.
  if (first == 'y' || first == 'Y' || (!yesNo && (first == 'o' || first == 'O'))) return yes;
  if (first == 'n' || first == 'N' || (!yesNo && (first == 'c' || first == 'C'))) return no;
  // An empty or unrecognised reply is never taken as consent.
  return answered(false, std::string("no answer given; ") + yesText + " must be typed");
}

bool CliNotice::Ending() const {
  return Interrupted();
}

void CliNotice::ProgressText(NoticeOwner, const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
}

}  // namespace qs::cli
