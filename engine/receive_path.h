// The receive path: screening of every incoming frame (which recognises replies that can only come
// from a local device) and the waits built on it. AV frames go to the AV side (av_replies.h) as
// they are read and are never handed out here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "adapter/adapter_link.h"

namespace qs {

// The next received frame on adapter `adapter`, screened, or nullptr. The caller reposts it.
// Management frames whose source is no station address (IsStationMac) are passed over unread.
ReceiveRecord* TakeAndScreen(int adapter);
// True when a reply that can only come from the local device arrived within the time-out.
bool WaitLocalReply(int adapter, uint32_t timeoutMs);
// Sends the local parameter-block read up to three times.
void ReadLocalParameters(int adapter);
// Takes one frame from the first adapter that has one (true). A management frame is copied into
// `buffer` (1500 bytes) with its received length; for a frame of another ethertype nothing is
// copied and `length` is set to 0, so no byte of an earlier frame is ever read as this one.
bool ReadAnyFrame(uint8_t* buffer, size_t& length);
// Waits `ms` milliseconds, sleeping 1 ms at a time.
void Delay(uint32_t ms);
// Waits up to 200 ms for a poll reply from `mac`, or, with anyDevice, from any device other than
// the local one (whose MAC is then written into `mac`).
bool WaitPollReply(uint8_t* mac, bool anyDevice);
// Polls `mac` (broadcast on the High Speed path) and sets result to 1 when it answers.
void ProbeDevice(uint8_t* mac, int& result, bool anyDevice);
// Waits up to 3700 ms for a key confirmation; result 2 and the sender's MAC on success, else 0.
// With the broadcast MAC any sender but the local device counts. Sleeps 1 ms whenever no frame
// counted, so the wait never spins the thread.
bool WaitKeyConfirm(uint8_t* mac, int& result);

}  // namespace qs
