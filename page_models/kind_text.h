// The text naming the kind of a local device, as the local-device list and the connection line
// show it.
#pragma once

#include "engine/model/device_family.h"

namespace qs {

// The kind text of an AV local device.
constexpr const char* kAvKindText = "HomePlug AV";

// Text of a `localKind` code: "Adapter", "USB", " High Speed" (leading blank), "Ethernet",
// "Powerline device"; a code outside 0 to 4 reads as "Adapter", the value before detection.
const char* KindTextOf(int localKind);
// Text of the HomePlug 1.0 local device at an adapter position.
const char* KindText(int position);
// Text of the local device of `family` at an adapter position.
const char* LocalKindText(DeviceFamily family, int position);

}  // namespace qs
