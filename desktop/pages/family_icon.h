// How the device list tells the device families apart: the device icon with an "AV" mark for a
// HomePlug AV device, and the words a screen reader and a tooltip give for a row's family and for
// an AV device's two rates.
#pragma once

#include <QIcon>
#include <QString>
#include <string>

namespace qs {

// `base` at `side` pixels with "AV" written in a small box over its lower right corner.
QIcon WithAvMark(const QIcon& base, int side);

// "HomePlug 1.0 device", "HomePlug 1.0 High Speed device" or "HomePlug AV device" for a row image.
QString FamilyDescription(int image);

// The rate cell of an AV device ("TX/RX") in words: "TX 480 Mbps, RX 420 Mbps"; empty for a cell
// of another form.
QString AvRateDescription(const std::string& cell);

}  // namespace qs
