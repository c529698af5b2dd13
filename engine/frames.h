// Every request sender for HomePlug 1.0 management frames. Each sender builds one frame with the
// fields of protocol/frame_layout.h and hands it to SendFrame.
#pragma once

#include <cstddef>
#include <cstdint>

#include "protocol/frame_layout.h"

namespace qs {

// Senders return the result of SendFrame unless said otherwise. The source is the selected
// adapter's host MAC and the adapter the selected one where no argument names them.
bool SendPoll(int adapter, const uint8_t* source, const uint8_t* destination);
bool PollAll();
// Polls every present slot of the selected table, slot 0 first; true when every poll went out.
bool PollEach(int adapter);
// With highSpeed set: the vendor statistics request to the local device instead, always true.
bool SendNetworkStatsRequest(int adapter, const uint8_t* source, const uint8_t* destination);
bool SendParamRead(int adapter, const uint8_t* source, const uint8_t* destination,
                   uint8_t selector);
// Sends only for a HomePlug 1.0 local device (highSpeed clear, localPresent and localKind set);
// false when nothing was sent.
bool ReadParamsIfLocal(uint8_t selector);
// Sends nothing and reports success when highSpeed is set.
bool SendLocalOverride(int adapter, const uint8_t* source, const uint8_t* destination,
                       const uint8_t bytes[3]);
// A 36-byte frame; a payload above 15 bytes is refused (false, nothing sent).
bool SendVendorRequest(const uint8_t* destination, uint8_t subtype, const uint8_t* payload,
                       size_t payloadLength);
bool SendVersionRequest();
bool SendVendorStatsRequest(const uint8_t* destination);
// 272 bytes to the selected adapter's local device.
bool SendIdentifyRequest();

}  // namespace qs
