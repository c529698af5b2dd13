// The commands of quillstream-cli; each returns the process's exit code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qs::cli {

int RunScan();
// What `monitor` does besides printing the Main page.
struct MonitorOptions {
  int cycles = 0;                      // stop after this many cycles; 0 runs until interrupted
  std::optional<std::string> metrics;  // serve the metrics at this ADDRESS:PORT
  bool metricsAnyAddress = false;      // allow an address that is not a loopback address
  bool yield = false;                  // step aside for another copy that asks
  bool recordHistory = false;          // record every cycle in the link history
};
int RunMonitor(const MonitorOptions& options);
int RunReport(const std::string& outputPath);
int RunSetNetwork(bool allDevices, bool publicName);
int RunVerify(const std::string& macText);
int RunAdd(const std::string& name);
int RunRename(const std::string& macText, const std::string& name);
int RunDelete(const std::string& macText);
int RunKey();
int RunDoctor();

// What `history` prints: one device (MAC or database name; empty: every device) between two
// times ("24h", "7d", a date; empty `until`: now), as CSV, or one summary line per device.
struct HistoryRequest {
  std::string device;
  std::string since = "24h";
  std::string until;
  bool csv = false;
  bool summary = false;
};
int RunHistory(const HistoryRequest& request);

// What `profile` sets in the branding profile it starts from; unset fields keep their values.
struct ProfileChanges {
  std::string output;     // the file to write; empty: OEMPrefs.dat in the data folder
  bool defaults = false;  // start from the built-in defaults, not from the data folder's file
  std::optional<std::string> productName, noticeText, webAddress, vendorName, vendorPrefix;
  std::optional<int> diagnosticsLevel, scanPeriod, autoScan, twelveHourClock, qualityStyle,
      iconSize, listTextColor, showRateColumn, showQualityColumn;
};
int RunProfile(const ProfileChanges& changes);

// Reads a MAC argument; false, after a message, when it is not a MAC address.
bool ParseMacArgument(const std::string& text, uint8_t mac[6]);

}  // namespace qs::cli
