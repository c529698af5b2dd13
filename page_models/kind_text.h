// The text naming the kind of a local device, as the local-device list and the connection line
// show it.
#pragma once

namespace qs {

// Text of a `localKind` code: "Adapter", "USB", " High Speed" (leading blank), "Ethernet",
// "Powerline device"; a code outside 0 to 4 reads as "Adapter", the value before detection.
const char* KindTextOf(int localKind);
// Text of the local device at an adapter position.
const char* KindText(int position);

}  // namespace qs
