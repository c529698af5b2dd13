/*
 * Builds the diagnostics report as one run of lines and cells that goes either to a stdio stream
 * or into two list views; the ReportSink decides which. WriteReportFile prints the header, passes
 * the stream to WriteReportBody and then closes it. WriteReportBody runs the host section and then
 * the device table over one shared sink, and both read the engine state and the branding profile
 * as they go. In list mode each section first points the sink at its own list, empties it and
 * resets row and column, so neither inherits the other's position.
 */
#include "diagnostics/report.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <ctime>
#include <optional>
#include <vector>

#include "adapter/adapter_link.h"
#include "diagnostics/last_seen_text.h"
#include "engine/family_driver.h"
#include "engine/model/device_model.h"
#include "engine/model/records.h"
#include "membership/network_name.h"
#include "page_models/device_cells.h"
#include "page_models/password_cell.h"
#include "platform/program_version.h"
#include "protocol/field_text.h"
#include "protocol/mac_text.h"
#include "store/branding_profile.h"
#include "store/device_database.h"
#include "store/device_entries.h"

namespace qs {

namespace {

const std::string kRule(100, '-');

// Measures with a null buffer, then prints into a string of that length. The first pass uses up
// `args`, so the second needs the copy taken beforehand. An empty result or a formatting error
// gives an empty string.
__attribute__((format(printf, 1, 2))) std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  // The size has to count the terminator, which lands on the string's own closing '\0'; with
  // text.size() alone the last character would be cut off.
  if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  return text;
}

// The firmware of an AV device as the report shows it: its version text, "?" until it answered.
std::string FirmwareText(const std::string& version) {
  return version.empty() ? std::string("?") : version;
}

// Writes one block per adapter, closed by an empty line. The loop also gathers the interface
// names, which CurrentHostFacts takes afterwards, so the host facts can only follow the adapters.
void WriteHostSection(ReportSink& sink, const ReportLists* lists) {
  if (!sink.stream) {
    sink.list = lists->systemInformationList;
    sink.list->DeleteAllRows();
    sink.row = -1;
    sink.column = 0;
  }
  EngineState& engine = Engine();
  const BrandingProfile& profile = Profile();
  // The count bounds the indexes into the adapters and their tables, so it is held within 0 to
  // kMaxAdapters.
  const int adapterCount = std::clamp(engine.adapterCount, 0, kMaxAdapters);
  std::vector<std::string> interfaceNames;
  for (int i = 0; i < adapterCount; ++i) {
    DeviceTable& table = engine.tables[i];
    interfaceNames.push_back(FieldText(engine.adapters[i].name));
    AddReportLine(sink, Format("On NIC #%d MAC = ", i + 1) + MacText(table.nicMac));
    if (table.localPresent) {
      AddReportLine(sink, Format("   HomePlug Device #%d MAC = ", 1) + MacText(table.localMac));
      if (table.networkName[0] == '\0') std::strcpy(table.networkName, kPublicNetworkName);
      if (table.localKind == kKindHighSpeed)
        AddReportLine(sink,
                      Format("   Firmware: %s  ", FieldText(engine.localVersionText).c_str()));
      else
        AddReportLine(sink, "   Firmware: HP 1.0");
      if (profile.diagnosticsLevel > 1) {
        const Traffic traffic = AdapterTraffic(i);
        // The KB figures are whole and rounded down: 2047 bytes show as 1 KB, 1000 bytes as 0 KB.
        AddReportLine(sink, Format("   Reads: %ld (%ld KB), Writes: %ld (%ld KB)",
                                   static_cast<long>(traffic.readCount),
                                   static_cast<long>(traffic.readBytes / 1024),
                                   static_cast<long>(traffic.writeCount),
                                   static_cast<long>(traffic.writeBytes / 1024)));
        const RateStats& stats = table.localStats;
        AddReportLine(sink,
                      Format("   Drops = %ld, Fails = %ld, Highest = %.2f Mbps. Lowest = %.2f "
                             "Mbps",
                             static_cast<long>(stats.drops), static_cast<long>(stats.fails),
                             stats.highest, stats.lowest));
      }
    }
    // The AV device is looked up whatever the 1.0 table said, so one adapter can show both; the
    // "No HomePlug Device" line appears when neither is present.
    const FamilyDriver& av = DriverOf(DeviceFamily::HomePlugAv);
    if (av.LocalPresent(i)) {
      AddReportLine(sink, "   HomePlug AV Device MAC = " + MacText(av.LocalMac(i).data()));
      AddReportLine(sink, Format("   Firmware: %s", FirmwareText(av.LocalFirmware(i)).c_str()));
    } else if (!table.localPresent) {
      AddReportLine(sink, "   No HomePlug Device Connected");
    }
    AddReportLine(sink, "");
  }

  const HostFacts facts = CurrentHostFacts(interfaceNames);
  AddReportLine(sink, Format("Computer network name: %s", facts.computerName.c_str()));
  AddReportLine(sink, Format("User name: %s", facts.userName.c_str()));
  AddReportLine(sink, Format("Microprocessor: %d", facts.processorType));
  AddReportLine(sink, OsPlatformText(facts));
  AddReportLine(sink, " ");
  const std::string product = Format("%s  ", FieldText(profile.productName).c_str());
  // `product` already ends in two spaces and the format adds two more, so four separate name and
  // version.
  AddReportLine(sink, Format("%s  %s", product.c_str(), facts.programVersion.c_str()));
  AddReportLine(
      sink, Format("Library: %-14s %s", facts.libraryName.c_str(), facts.libraryVersion.c_str()));
  for (const DriverFact& driver : facts.drivers)
    AddReportLine(
        sink, Format("Driver: %-14s %s", driver.interfaceName.c_str(), driver.versionText.c_str()));
}

// The firmware cell of a device: a High Speed device's version text after "MAC", "HP 1.0" for
// another 1.0 device, "AV" and the version text for an AV device.
std::string FirmwareCell(const NetworkDevice& device, const DeviceStatistics& statistics) {
  // An AV device whose version is still unknown reads "AV ?".
  if (device.family == DeviceFamily::HomePlugAv) return "AV " + FirmwareText(statistics.firmware);
  return device.highSpeed ? Format("MAC %s", statistics.firmware.c_str()) : std::string("HP 1.0");
}

// The statistics cells of the second diagnostics level; of these an AV device has only its
// misses.
void AddStatisticsCells(ReportSink& sink, const NetworkDevice& device,
                        const DeviceStatistics& statistics) {
  // Both branches add six cells, so the columns line up across the families: "-", the misses and
  // four more "-" here, against sent, misses, drops, fails, highest and lowest below.
  if (device.family == DeviceFamily::HomePlugAv) {
    AddReportCell(sink, "-");
    AddReportCell(sink, Format("%ld", static_cast<long>(statistics.misses)));
    for (int i = 0; i < 4; ++i) AddReportCell(sink, "-");
    return;
  }
  AddReportCell(sink, Format("%ld", static_cast<long>(statistics.sent)));
  AddReportCell(sink, Format("%ld", static_cast<long>(statistics.misses)));
  AddReportCell(sink, Format("%ld", static_cast<long>(statistics.drops)));
  AddReportCell(sink, Format("%ld", static_cast<long>(statistics.fails)));
  AddReportCell(sink, Format("%.2f", statistics.highestMbps));
  AddReportCell(sink, Format("%.2f", statistics.lowestMbps));
}

// In list mode the columns are name 0, MAC 1, password 2, rate 3, network 4, last seen 5, firmware
// 6 and, from diagnostics level 2, the statistics 7 to 12. The order of the calls alone sets these
// numbers, so a cell added in between moves all later ones.
void WriteDeviceTable(ReportSink& sink, const ReportLists* lists) {
  if (sink.stream) {
    std::fputs("\n\n\n", sink.stream);
    std::fputs("Remote Powerline Devices:\n", sink.stream);
    std::fputs(kRule.c_str(), sink.stream);
    std::fputs("\n", sink.stream);
    std::fputs("Name\t\tMAC\t\t\tPassword\t\tRate\tNetwork\t\tLast Seen\n", sink.stream);
    // No line feed follows the rule, because AddReportLine starts each line with its own.
    std::fputs(kRule.c_str(), sink.stream);
  } else {
    sink.list = lists->remoteDeviceHistoryList;
    sink.row = -1;
    sink.column = 0;
    sink.list->DeleteAllRows();
  }
  // Every device known behind the selected adapter that has an entry, HomePlug 1.0 first.
  const BrandingProfile& profile = Profile();
  const int position = Engine().selectedAdapter;
  for (const NetworkDevice& device : KnownDevices(position)) {
    const std::optional<DeviceEntryFacts> entry = FindDeviceEntry(device.mac.data());
    // Name, password, network and last-seen time come from the stored entry, so a device without
    // one gets no row.
    if (!entry) continue;
    const DeviceStatistics statistics = DriverOf(device.family).StatisticsOf(position, device);
    sink.column = 0;
    AddReportLine(sink, entry->name);
    // AddReportLine has filled column 0 but does not move `column`, so it is set to 1 by hand for
    // the MAC.
    sink.column = 1;
    AddReportCell(sink, MacText(device.mac.data()));
    AddReportCell(sink, entry->password.empty() ? kPasswordNotEntered
                                                : PasswordCellText(entry->password.c_str()));
    AddReportCell(sink, RateCellText(device.family, device.txRateMbps, device.rxRateMbps));
    AddReportCell(sink, MaskedNetworkText(entry->network));
    // In the file a device takes two lines, the second starting with the last-seen time; a list
    // keeps everything in one row.
    if (sink.stream) AddReportLine(sink, "");
    AddReportCell(sink, LastSeenText(entry->lastSeen, profile.twelveHourClock != 0));
    AddReportCell(sink, FirmwareCell(device, statistics));
    if (profile.diagnosticsLevel > 1) AddStatisticsCells(sink, device, statistics);
    // This line feed and the one that starts the next device's line leave an empty line between
    // devices.
    if (sink.stream) AddReportLine(sink, "");
  }
}

}  // namespace

std::string OsPlatformText(const HostFacts& facts) {
  return Format("OS Platform: %s   V%d.%d, Build %d", facts.osName.c_str(), facts.osMajor,
                facts.osMinor, facts.osBuild);
}

void WriteReportBody(const ReportLists* lists, std::FILE* stream) {
  // List mode needs both lists, as the sections use them without a check of their own. With a
  // stream `lists` is not used and may be null.
  if (!stream && (!lists || !lists->systemInformationList || !lists->remoteDeviceHistoryList))
    return;
  ReportSink sink;
  sink.stream = stream;
  WriteHostSection(sink, lists);
  WriteDeviceTable(sink, lists);
}

bool WriteReportFile(std::FILE* stream) {
  return WriteReportFile(stream, std::time(nullptr));
}

// Takes over the stream: unless it is null it is closed here even after a failed write, so the
// caller must not use or close it again.
bool WriteReportFile(std::FILE* stream, int64_t now) {
  if (!stream) return false;
  std::string stamp = LocalTimeText(now);
  if (stamp.empty()) stamp = std::string(kUnknownTimeText) + "\n";
  std::fprintf(stream, "Diagnostics Report:\t\t\t\t\t%s\n", stamp.c_str());
  // The two literals are joined by the compiler, so QS_RELEASE_DATE_TEXT has to be a string
  // literal.
  std::fprintf(stream, "Utility %s\n", "Released: " QS_RELEASE_DATE_TEXT);
  std::fprintf(stream, "%s\n\n", FieldText(Profile().noticeText).c_str());
  std::fputs("Host Computer Information:\n", stream);
  std::fputs(kRule.c_str(), stream);
  WriteReportBody(nullptr, stream);
  // The error flag must be read before the stream is closed. fclose flushes what is still buffered
  // and can fail itself, and it stands first in the && so that it runs whatever `written` says.
  const bool written = std::ferror(stream) == 0;
  return std::fclose(stream) == 0 && written;
}

}  // namespace qs
