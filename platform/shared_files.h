// Files the programs read by bare name in the data folder (OUIList.txt, cert.bmp,
// oemDeviceIconHS.bmp) fall back to the copies installed with the programs, in
// <prefix>/share/quillstream, when the data folder has none.
#pragma once

#include <string>

namespace qs {

// The installed shared-files folder: the data folder of the install prefix, found from the
// running program's own location (<prefix>/bin/program), so an installed tree can move.
std::string SharedDataDir();

// `name` when the current folder holds such a file, else `sharedDir`/`name` when that exists,
// else `name` (opening it then fails as a missing file does).
std::string LocateSharedFile(const std::string& name, const std::string& sharedDir);

// LocateSharedFile(name, SharedDataDir()).
std::string SharedFilePath(const std::string& name);

}  // namespace qs
