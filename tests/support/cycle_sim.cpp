/*
 * Builds simulator configurations and turns raw request frames into short names, so that a test
 * can compare a tick's traffic as a list of words. TickRecorder shares the network with its test
 * and keeps indexes into the network's list of received frames, which Tick sets around one run of
 * the timer loop.
 */
#include "tests/support/cycle_sim.h"

#include <cstdio>

#include "engine/frames.h"
#include "engine/model/records.h"
#include "platform/timer.h"
#include "tests/support/fixture.h"

namespace qs::test {

MacAddress SimMac(const std::string& text) {
  std::vector<uint8_t> bytes = Mac(text);
  MacAddress mac{};
  std::copy(bytes.begin(), bytes.end(), mac.begin());
  return mac;
}

SimDeviceConfig SimDeviceAt(const std::string& mac, SimKind kind, double rateMbps) {
  SimDeviceConfig device;
  device.mac = SimMac(mac);
  device.kind = kind;
  device.rateMbps = rateMbps;
  device.password = "DEVICEPASSWORD";
  return device;
}

SimAdapterConfig SimAdapterAt(const std::string& name, const std::string& mac) {
  SimAdapterConfig adapter;
  adapter.name = name;
  adapter.mac = SimMac(mac);
  return adapter;
}

std::string DescribeRequest(const std::vector<uint8_t>& frame) {
  // The type byte and the first data byte are both read below, so a frame has to reach past
  // kOffsetData.
  if (frame.size() <= kOffsetData) return "short";
  char text[16];
  switch (frame[kOffsetType]) {
    case kEntryPoll:
      if (std::equal(frame.begin(), frame.begin() + 6, kBroadcastMac)) return "poll*";
      std::snprintf(text, sizeof text, "poll:%02X", frame[5]);
      return text;
    case kEntryNetworkStats:
      return "stats";
    case kEntryParamBlock:
      return "param" + std::to_string(frame[kOffsetData]);
    case kEntryIdentify:
      return "identify";
    case kEntryVendor:
      // Vendor requests are told apart by their fourth data byte; a frame too short to hold it is
      // plain "vendor".
      if (frame.size() > kOffsetData + 3 && frame[kOffsetData + 3] == kVendorVersion)
        return "version";
      if (frame.size() > kOffsetData + 3 && frame[kOffsetData + 3] == kVendorStats) return "vstats";
      return "vendor";
    default:
      return "type:" + std::to_string(frame[kOffsetType]);
  }
}

std::function<void(int)> TickRecorder::Refresh() {
  // The callback holds a pointer to this recorder, which must therefore stay in place and outlive
  // it.
  return [this](int phase) { refreshes.emplace_back(tick, phase); };
}

void TickRecorder::Skip() {
  seen_ = network_->ReceivedFrames().size();
}

std::vector<std::string> TickRecorder::Tick() {
  Skip();
  tickStart_ = seen_;
  // Raised before the loop runs, so refresh calls made during the first tick are recorded under 1.
  ++tick;
  DefaultTickLoop().RunOnce();
  seen_ = network_->ReceivedFrames().size();
  std::vector<std::string> names;
  for (const SimFrameRecord& record : LastTickFrames())
    names.push_back(DescribeRequest(record.bytes));
  return names;
}

std::vector<SimFrameRecord> TickRecorder::LastTickFrames() const {
  const std::vector<SimFrameRecord>& all = network_->ReceivedFrames();
  // With 5 frames before the tick and 8 after it, this copies those at indexes 5, 6 and 7.
  return std::vector<SimFrameRecord>(all.begin() + tickStart_, all.begin() + seen_);
}

std::vector<std::string> TickRecorder::LastTickOn(const std::string& adapter) const {
  std::vector<std::string> names;
  for (const SimFrameRecord& record : LastTickFrames())
    if (record.adapter == adapter) names.push_back(DescribeRequest(record.bytes));
  return names;
}

}  // namespace qs::test
