// The commands of quillstream-cli; each returns the process's exit code.
#pragma once

#include <cstdint>
#include <string>

namespace qs::cli {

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
