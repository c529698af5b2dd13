// The AV frames the adapters receive. The receive path hands every one of them here before the
// HomePlug 1.0 screening, so no 1.0 wait or handler ever sees one. Frames addressed to the
// adapter's own host MAC from a station address count: version confirms name the local device or
// give a station's firmware, network information confirms list the stations with their rates; each
// is also kept for an operation that waits for a confirm (setting a key, for example).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qs {

// Takes one AV frame received on open adapter `position` (frames of another ethertype, too short
// or from no station address are passed over).
void HandleAvFrame(int position, const uint8_t* frame, size_t length);

// Sends a whole AV frame on open adapter `position`, under SendFrame's rules.
bool SendAvFrame(int position, const std::vector<uint8_t>& frame);

// Forgets the AV frames kept for a waiting operation; call before sending the request.
void ClearAvFrames();

// Waits up to `timeoutMs` for an AV frame of `mmtype` received on `position`, from `source` (any
// station when nullptr), reading the adapter's frames meanwhile (1.0 frames read then are
// dropped, as in the engine's other waits) and sleeping 1 ms whenever nothing came. The frame,
// taken out of those kept, or empty when none came in time.
std::vector<uint8_t> WaitAvFrame(int position, uint16_t mmtype, const uint8_t* source,
                                 uint32_t timeoutMs);

}  // namespace qs
