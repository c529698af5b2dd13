#include "diagnostics/trace_logs.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "adapter/adapter_link.h"
#include "diagnostics/trace_log_state.h"
#include "engine/model/device_model.h"
#include "platform/safe_file.h"
#include "protocol/field_text.h"
#include "protocol/mac_text.h"
#include "store/branding_profile.h"

namespace qs {

namespace {

constexpr int kScanTraceLevel = 20;
constexpr int kLineSize = 200;
constexpr int kMaxLinesRead = 48;
constexpr int kLinesBeforeShortening = 20;
constexpr int kOldLinesKept = 18;

// The standard C text of the local time: "Www Mmm dd hh:mm:ss yyyy\n".
void LocalTimeText(char (&text)[32]) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  if (asctime_r(&local, text) == nullptr) std::snprintf(text, sizeof text, "\n");
}

// Positions of the parameter block that hold keys: never written to the log.
bool IsKeyByte(int position) {
  return (position >= 6 && position <= 13) || (position >= 15 && position <= 22);
}

const char* DumpMarker(DumpKind kind) {
  switch (kind) {
    case kDumpRam:
      return "** RAM  **";
    case kDumpSetnek:
      return "**SETNEK**";
    case kDumpEeprom:
    default:
      return "**EEPROM**";
  }
}

}  // namespace

void ConnectTraceLogs() {
  SetTraceHooks({TraceScanState, AppendMemoryDump});
}

void TraceScanState() {
  if (Profile().diagnosticsLevel >= kScanTraceLevel) ScanTrace(true);
}

void ScanTrace(bool keepOpen) {
  char timeText[32];
  LocalTimeText(timeText);
  std::FILE*& scanLog = TraceLogs().scanLog;
  if (scanLog == nullptr) {
    // Every run starts a new file, made private and put in place of whatever had the name.
    scanLog = CreatePrivateStream("scan.log");
    if (scanLog == nullptr) return;
    std::fprintf(scanLog, "%s", timeText);
    std::fputs("\tdevice\t\t\tpresent\tmissesTillDrop\n\n", scanLog);
  }
  const EngineState& engine = Engine();
  for (int i = 0; i < engine.adapterCount && i < kMaxAdapters; ++i) {
    const DeviceTable& table = engine.tables[i];
    char mac[kMacTextLength + 1];
    FormatMacText(table.nicMac, mac);
    std::fprintf(scanLog, "NIC #%d:\t%s\tPresent=%d\n", i, mac, table.localPresent);
    // A failed receive reads like silence to the cycle; the trace says what it was.
    const std::string receiveError = AdapterReceiveError(i);
    if (!receiveError.empty()) std::fprintf(scanLog, "\tReceive error: %s\n", receiveError.c_str());
    if (table.localPresent == 0) continue;
    for (const RemoteDevice& slot : table.devices) {
      if (!MacIsSet(slot.mac)) continue;
      FormatMacText(slot.mac, mac);
      std::fprintf(scanLog, "\t%s\t%d\t%d\n", mac, slot.present, slot.missesLeft);
    }
    std::fputs("\n", scanLog);
  }
  // Each snapshot reaches the file at once, so the trace survives a killed process.
  std::fflush(scanLog);
  if (!keepOpen) CloseScanTrace();
}

void CloseScanTrace() {
  TraceLogs().Reset();
}

int AppendMemoryDump(DumpKind kind, const uint8_t* data, int length) {
  char lines[kMaxLinesRead][kLineSize] = {};

  // "<productName>.log" in the working directory: a '/' in the name cannot lead elsewhere.
  char fileName[80];
  std::snprintf(fileName, sizeof fileName, "%s.log", FieldText(Profile().productName).c_str());
  for (char* c = fileName; *c != 0; ++c)
    if (*c == '/') *c = '_';

  int n = 0;
  if (std::FILE* in = OpenPlainFileForReading(fileName)) {
    while (n < kMaxLinesRead && std::fgets(lines[n], kLineSize, in) != nullptr) ++n;
    std::fclose(in);
  }

  char timeText[32];
  LocalTimeText(timeText);

  // The marker line holds the marker and up to 63 bytes of " xx" groups.
  char marker[kLineSize];
  std::snprintf(marker, sizeof marker, "%s", DumpMarker(kind));
  size_t used = std::strlen(marker);
  const int count = data == nullptr || length < 0 ? 0 : length;
  for (int i = 0; i < count && used + 3 < sizeof marker; ++i) {
    if (IsKeyByte(i))
      std::memcpy(marker + used, " xx", 4);
    else
      std::snprintf(marker + used, sizeof marker - used, " %.2x", data[i]);
    used += 3;
  }

  // Past 20 lines only the newest 18 old lines stay: whole records, the newest last.
  const int firstKept = n < kLinesBeforeShortening ? 0 : n - kOldLinesKept;
  std::string text;
  for (int i = firstKept; i < n; ++i) text += lines[i];
  // The time text ends with its own line feed: an empty line follows the time line.
  text += std::string("Time ") + timeText + "\n";
  text += std::string(marker) + "\n";
  // A new private file replaces the old one, never written through a link planted in its place.
  if (!ReplacePrivateFile(fileName, text)) return 0;
  return 1;
}

}  // namespace qs
