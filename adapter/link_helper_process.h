// Finding and starting quillstream-link, the helper that alone carries the raw frame
// capability: beside the running program (the build tree), else at its installed place in the
// package's private program folder. It is started without a shell, with an empty environment, its
// end of a socket pair on descriptor 3 and no other descriptor of ours.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace qs {

// Where the helper is looked for, in order.
std::vector<std::filesystem::path> LinkHelperCandidates();
// The first candidate that exists; empty when none does.
std::filesystem::path FindLinkHelper();

struct LinkHelperProcess {
  pid_t pid = -1;
  int socket = -1;  // our end of the socket pair
};

// Starts the helper; 0, or the error number of the failure (EACCES when this user may not run it).
int StartLinkHelper(const std::filesystem::path& program, LinkHelperProcess& process);

// Closes our end (the helper ends on that) and reaps it, killing it when it has not ended within
// a second.
void StopLinkHelper(LinkHelperProcess& process);

// "You are not a member of the group quillstream, ..." with the command that fixes it.
std::string LinkGroupAdvice();

}  // namespace qs
