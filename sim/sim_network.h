// A simulated powerline network: host adapters, the devices cabled to them, and remote devices on
// the mains, HomePlug 1.0 devices and (in av_network.h) HomePlug AV devices. Every management frame
// sent from a host adapter is answered as real devices answer it; replies become readable once
// their latency has passed on the platform clock. Deterministic for a given seed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "crypto/key_derivation.h"
#include "protocol/mac_address.h"
#include "sim/av_network.h"
#include "sim/sim_config.h"

namespace qs {

// A device as it runs: its configuration plus the state that frames change.
struct SimDevice {
  SimDeviceConfig config;
  int adapter = -1;         // index of the host adapter it is cabled to; -1 for a remote device
  NetworkKey deviceKey{};   // derived from the device password
  NetworkKey networkKey{};  // the key of the network it is on
  NetworkKey select0Key{};  // the key a local device sends remote keys under (select 0)
  std::array<uint8_t, 50> paramBlock{};           // what a parameter-block read returns
  std::vector<std::array<uint8_t, 3>> overrides;  // every local override received, in order
  uint32_t keyConfirmations = 0;                  // type-6 confirmations this device sent
};

// One frame on the wire between a host adapter and the simulated devices.
struct SimFrameRecord {
  uint64_t timeMs = 0;  // platform clock time: sent, or due to be readable for replies
  std::string adapter;  // host adapter name
  std::vector<uint8_t> bytes;
};

class SimNetwork {
 public:
  explicit SimNetwork(const SimConfig& config);

  // Host adapters, in configuration order (index = position in `config.adapters`).
  size_t AdapterCount() const { return adapters_.size(); }
  const SimAdapterConfig& Adapter(size_t index) const { return adapters_[index]; }
  SimAdapterConfig& Adapter(size_t index) { return adapters_[index]; }
  int AdapterIndex(const std::string& name) const;  // -1 when unknown

  // A frame sent by host adapter `adapter` at the current platform-clock time: logged, and
  // answered by the devices that receive it. Returns the number of replies queued.
  size_t Transmit(int adapter, const uint8_t* frame, size_t length);
  // The next reply for `adapter` whose time has come (earliest first); false when none is due.
  // `unfiltered` is set for injected frames that bypass the adapter's frame filter.
  bool TakeReply(int adapter, std::vector<uint8_t>& frame, bool& unfiltered);
  // Drops the replies for `adapter` that are already due (they arrived while it was closed).
  void DropDueReplies(int adapter);
  // Queues any frame (for example one of another ethertype) for `adapter`, readable after
  // `delayMs`. An unfiltered frame passes the adapter's frame filter whatever it holds.
  void InjectFrame(int adapter, std::vector<uint8_t> frame, uint32_t delayMs = 0,
                   bool unfiltered = false);
  // Replies queued and not yet taken, for every adapter.
  size_t PendingReplyCount() const { return pending_.size(); }

  // Devices: the local devices first (in adapter order), then the remote ones.
  std::vector<SimDevice>& Devices() { return devices_; }
  const std::vector<SimDevice>& Devices() const { return devices_; }
  SimDevice* FindDevice(const uint8_t mac[6]);
  const SimDevice* FindDevice(const uint8_t mac[6]) const;
  // The device cabled to `adapter`, or nullptr.
  SimDevice* LocalDevice(int adapter);
  // Adds a remote device (false when there are already kMaxSimRemotes or the MAC is taken).
  bool AddRemote(const SimDeviceConfig& config);
  // The HomePlug AV devices.
  SimAvNetwork& Av() { return av_; }
  const SimAvNetwork& Av() const { return av_; }
  // Unplugs or replugs any device; false when the MAC is unknown.
  bool SetPlugged(const uint8_t mac[6], bool plugged);

  // Every frame the simulated devices received from host adapters, and every reply they sent.
  // Each log keeps at most the last SetLogLimit records (kDefaultLogLimit unless set; the older
  // half is dropped when it is full), a few cycles of the busiest network: enough to look at
  // what a test just did, and a long simulated run holds no more memory than a short one. A
  // limit of 0 keeps no log, for the programs, where nobody reads it.
  const std::vector<SimFrameRecord>& ReceivedFrames() const { return received_; }
  const std::vector<SimFrameRecord>& SentReplies() const { return replies_; }
  void ClearLogs();
  void SetLogLimit(size_t records) { logLimit_ = records; }
  static constexpr size_t kDefaultLogLimit = 4096;

 private:
  struct Pending {
    uint64_t dueMs;
    uint64_t sequence;
    int adapter;
    bool unfiltered;
    std::vector<uint8_t> bytes;
  };
  size_t Queue(int adapter, const SimDevice& from, std::vector<uint8_t> frame);
  // A reply of a device with this latency (-1: the network's) and loss.
  size_t Queue(int adapter, int32_t latencyMs, double loss, std::vector<uint8_t> frame);
  bool Lost(double deviceLoss);
  std::vector<SimDevice*> Peers(const SimDevice& local);
  size_t AnswerManagement(int adapter, SimDevice& local, const uint8_t* frame, size_t length);
  size_t AnswerPoll(int adapter, SimDevice& local, const uint8_t* frame);
  size_t AnswerKey(int adapter, SimDevice& local, const uint8_t* frame, size_t length);
  size_t AnswerRekey(int adapter, SimDevice& local, const uint8_t* frame, size_t length);
  size_t AnswerVendor(int adapter, SimDevice& local, const uint8_t* frame, size_t length);
  void Log(std::vector<SimFrameRecord>& log, uint64_t timeMs, int adapter, const uint8_t* frame,
           size_t length);
  size_t Confirm(int adapter, SimDevice& from, const uint8_t* requester);
  size_t PassKeyOn(int adapter, SimDevice& local, const uint8_t* requester,
                   const uint8_t* destination, const NetworkKey& key);

  std::vector<SimAdapterConfig> adapters_;
  std::vector<SimDevice> devices_;
  SimAvNetwork av_;
  std::vector<Pending> pending_;
  std::vector<SimFrameRecord> received_;
  std::vector<SimFrameRecord> replies_;
  uint32_t latencyMs_;
  double loss_;
  uint64_t random_;
  uint64_t sequence_ = 0;
  size_t logLimit_ = kDefaultLogLimit;
};

// Builds a device from its configuration: keys derived, parameter block filled.
SimDevice MakeSimDevice(const SimDeviceConfig& config, int adapter);

}  // namespace qs
