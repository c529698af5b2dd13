// The Main page's shadow of the local devices as last shown, to notice a local device that came,
// went or changed.
#pragma once

namespace qs {

// Compares each adapter position's localPresent, localKind and localMac with the shadow, copies
// the ones that differ into it and returns whether any did.
bool DetectAdapterChanges();

// Compares the local devices of every family that answer (LocalDeviceRows) with the ones last seen
// and takes them over; true when they changed.
bool DetectLocalDeviceChanges();

}  // namespace qs
