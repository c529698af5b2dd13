// The main loop of quillstream-link: waits on the program's socket and on every receiving
// capture handle at once, answers requests and forwards frames as they come, and ends when the
// program's end of the socket closes or the program is gone.
#pragma once

#include <sys/types.h>

#include <cstdint>

namespace qs {

// The capabilities this process holds for raw frames (kLinkHasNetRaw).
uint8_t RawFramePermissions();

// Serves the program `parent` on `socketFd` (a SOCK_SEQPACKET socket) until its end closes.
// Returns the exit status: 0 when the program closed its end or went away, 1 when the exchange
// failed.
int RunLinkHelper(int socketFd, pid_t parent);

}  // namespace qs
