// The program's own icon (drawn for this project, built into the program): the window icon and
// the picture of every row of the local-device list.
#pragma once

#include <QIcon>

namespace qs {

// The icon drawn at side x side pixels; a null icon when side is not positive.
QIcon ProgramIcon(int side);

}  // namespace qs
