// How the device list tells the device families apart: the device icon with an "AV" mark for a
// HomePlug AV device, and the words a screen reader and a tooltip give for a row's family and for
// an AV device's two rates.
#pragma once

#include <QIcon>
#include <QString>

#include "engine/model/device_family.h"

namespace qs {

// `base` at `side` pixels with "AV" written in a small box over its lower right corner.
QIcon WithAvMark(const QIcon& base, int side);

// The icon number of a row: 0 HomePlug 1.0, 1 High Speed, 2 HomePlug AV.
int FamilyImage(DeviceFamily family, bool highSpeed);
// "HomePlug 1.0 device", "HomePlug 1.0 High Speed device" or "HomePlug AV device".
QString FamilyDescription(DeviceFamily family, bool highSpeed);
// An AV device's two rates in words: "TX 480 Mbps, RX 420 Mbps" ("?" for a rate not known).
QString AvRateDescription(double txMbps, double rxMbps);

}  // namespace qs
