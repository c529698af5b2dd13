// Reading what the user types: secrets (network names, device passwords) from standard input or
// from the terminal with echo off, never from the command line; and answers to questions.
#pragma once

#include <string>

namespace qs::cli {

// Reads one line into `text` (without its line end): from standard input when it is not a
// terminal, otherwise from the terminal after `prompt` on standard error, without echo. False at
// end of input.
bool ReadSecret(const std::string& prompt, std::string& text);

// Asks on the controlling terminal (/dev/tty) and reads one line; false when there is none, or
// when Ctrl-C or SIGTERM came before a line was read.
bool AskOnTerminal(const std::string& prompt, std::string& reply);

}  // namespace qs::cli
