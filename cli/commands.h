// The commands of quillstream-cli; each returns the process's exit code.
#pragma once

#include <cstdint>
#include <string>

namespace qs::cli {

// Prepares the data folder, lock and backend, opens the Main page and runs the first full scan
// cycle. -1 to go on, else the exit code (3 when no local device answered; after Ctrl-C during
// the cycle 0 or 1 as `interruptIsSuccess` says, the database saved).
int OpenAndScan(bool interruptIsSuccess = false);

int RunScan();
int RunMonitor(int cycles);
int RunReport(const std::string& outputPath);
int RunSetNetwork(bool allDevices, bool publicName);
int RunVerify(const std::string& macText);
int RunAdd(const std::string& name);
int RunRename(const std::string& macText, const std::string& name);
int RunDelete(const std::string& macText);
int RunKey();
int RunDoctor();

// Reads a MAC argument; false, after a message, when it is not a MAC address.
bool ParseMacArgument(const std::string& text, uint8_t mac[6]);

}  // namespace qs::cli
