// The diagnostics report: the host computer, the capture library and adapter drivers, every host
// adapter with its local devices (HomePlug 1.0 and AV), and the selected network's remote devices
// (the AV ones after the 1.0 ones, with "AV" and their firmware in the firmware column and TX/RX
// as their rate), written line by line to a report file or into the Diagnostics page's two lists.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "diagnostics/report_sink.h"
#include "platform/host_facts.h"

namespace qs {

// Writes the report body: with a stream into the stream, otherwise into both `lists`; with
// neither it does nothing. It never opens or closes the stream. The one change it makes to the
// model: a present local device's empty network name becomes "HomePlug".
void WriteReportBody(const ReportLists* lists, std::FILE* stream);

// Writes the report header stamped with the current time, then the body, then closes the stream.
// False when the stream was null or a write or the close failed (a full disk, an I/O error).
bool WriteReportFile(std::FILE* stream);
// The same with the header stamped with `now` (seconds since 1970 UTC).
bool WriteReportFile(std::FILE* stream, int64_t now);

// "OS Platform: %s   V%d.%d, Build %d" for the host's operating system.
std::string OsPlatformText(const HostFacts& facts);

}  // namespace qs
