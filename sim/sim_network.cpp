// The simulated network's bookkeeping: devices, queued replies with their due times, loss drawn
// from the seeded generator, and the frame logs.
#include "sim/sim_network.h"

#include <algorithm>

#include "platform/clock.h"
#include "protocol/frame_io.h"
#include "protocol/mac_address.h"

namespace qs {

// Local devices are made first and carry their adapter's index, which LocalDevice later looks for.
// Remotes go through AddRemote, so one beyond kMaxSimRemotes or with a MAC already held is left
// out without an error.
SimNetwork::SimNetwork(const SimConfig& config)
    : adapters_(config.adapters),
      av_(config),
      latencyMs_(config.latencyMs),
      loss_(config.loss),
      random_(config.seed) {
  for (size_t i = 0; i < adapters_.size(); ++i)
    if (adapters_[i].local)
      devices_.push_back(MakeSimDevice(*adapters_[i].local, static_cast<int>(i)));
  for (const SimDeviceConfig& remote : config.remotes) AddRemote(remote);
}

int SimNetwork::AdapterIndex(const std::string& name) const {
  for (size_t i = 0; i < adapters_.size(); ++i)
    if (adapters_[i].name == name) return static_cast<int>(i);
  return -1;
}

// The first match wins. The pointer goes into devices_, so a later AddRemote can invalidate it.
SimDevice* SimNetwork::FindDevice(const uint8_t mac[6]) {
  for (SimDevice& device : devices_)
    if (MacEqual(device.config.mac.data(), mac)) return &device;
  return nullptr;
}

const SimDevice* SimNetwork::FindDevice(const uint8_t mac[6]) const {
  for (const SimDevice& device : devices_)
    if (MacEqual(device.config.mac.data(), mac)) return &device;
  return nullptr;
}

SimDevice* SimNetwork::LocalDevice(int adapter) {
  for (SimDevice& device : devices_)
    if (device.adapter == adapter) return &device;
  return nullptr;
}

bool SimNetwork::AddRemote(const SimDeviceConfig& config) {
  size_t remotes = static_cast<size_t>(std::count_if(
      devices_.begin(), devices_.end(), [](const SimDevice& d) { return d.adapter < 0; }));
  if (remotes >= kMaxSimRemotes || FindDevice(config.mac.data()) != nullptr) return false;
  devices_.push_back(MakeSimDevice(config, -1));
  return true;
}

bool SimNetwork::SetPlugged(const uint8_t mac[6], bool plugged) {
  SimDevice* device = FindDevice(mac);
  if (device == nullptr) return false;
  device->config.plugged = plugged;
  return true;
}

void SimNetwork::Log(std::vector<SimFrameRecord>& log, uint64_t timeMs, int adapter,
                     const uint8_t* frame, size_t length) {
  if (logLimit_ == 0) return;
  // A full log loses its older half in one go, which spreads the cost of shifting records over
  // many appends: at 4096 records 2048 go and the new one makes 2049. Rounding up matters at a
  // limit of 1, where half would round down to nothing.
  if (log.size() >= logLimit_) log.erase(log.begin(), log.begin() + (log.size() + 1) / 2);
  log.push_back(
      SimFrameRecord{timeMs, adapters_[adapter].name, std::vector<uint8_t>(frame, frame + length)});
}

void SimNetwork::ClearLogs() {
  received_.clear();
  replies_.clear();
}

bool SimNetwork::TakeReply(int adapter, std::vector<uint8_t>& frame, bool& unfiltered) {
  uint64_t now = CurrentClock().NowMs();
  auto next = pending_.end();
  // The whole queue is scanned because delays differ and pending_ is in queuing order, not due
  // order. On equal due times the lower sequence wins, so such replies come out in the order they
  // were queued.
  for (auto it = pending_.begin(); it != pending_.end(); ++it) {
    if (it->adapter != adapter || it->dueMs > now) continue;
    if (next == pending_.end() || it->dueMs < next->dueMs ||
        (it->dueMs == next->dueMs && it->sequence < next->sequence))
      next = it;
  }
  if (next == pending_.end()) return false;
  frame = std::move(next->bytes);
  unfiltered = next->unfiltered;
  pending_.erase(next);
  return true;
}

void SimNetwork::DropDueReplies(int adapter) {
  uint64_t now = CurrentClock().NowMs();
  // The same test for due as in TakeReply; replies with a later time stay queued.
  std::erase_if(pending_, [&](const Pending& p) { return p.adapter == adapter && p.dueMs <= now; });
}

void SimNetwork::InjectFrame(int adapter, std::vector<uint8_t> frame, uint32_t delayMs,
                             bool unfiltered) {
  if (adapter < 0 || adapter >= static_cast<int>(adapters_.size())) return;
  uint64_t due = CurrentClock().NowMs() + delayMs;
  // Logged before the push, since the move empties the frame. Unlike in Queue, nothing is padded
  // and no loss is drawn.
  Log(replies_, due, adapter, frame.data(), frame.size());
  pending_.push_back(Pending{due, sequence_++, adapter, unfiltered, std::move(frame)});
}

bool SimNetwork::Lost(double deviceLoss) {
  // The larger loss counts, the two are not combined: 0.1 and 0.3 give 0.3.
  double probability = std::max(loss_, deviceLoss);
  // Without loss no number is drawn, so a lossless reply does not shift the random sequence for
  // the others.
  if (probability <= 0) return false;
  // splitmix64: a fixed sequence for a given seed.
  uint64_t z = (random_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  z ^= z >> 31;
  // The top 53 bits, as many as a double holds exactly, give a value from 0 up to but not
  // including 1, so a probability of 1 loses every reply.
  return static_cast<double>(z >> 11) / static_cast<double>(1ULL << 53) < probability;
}

size_t SimNetwork::Queue(int adapter, const SimDevice& from, std::vector<uint8_t> frame) {
  return Queue(adapter, from.config.latencyMs, from.config.loss, std::move(frame));
}

size_t SimNetwork::Queue(int adapter, int32_t latencyMs, double loss, std::vector<uint8_t> frame) {
  // A lost reply is neither logged nor numbered, and adds 0 to the count Transmit returns.
  if (Lost(loss)) return 0;
  if (frame.size() < 60) frame.resize(60, 0);
  // Zero is a real latency; a negative one selects the network's.
  uint32_t latency = latencyMs >= 0 ? static_cast<uint32_t>(latencyMs) : latencyMs_;
  uint64_t due = CurrentClock().NowMs() + latency;
  Log(replies_, due, adapter, frame.data(), frame.size());
  pending_.push_back(Pending{due, sequence_++, adapter, false, std::move(frame)});
  return 1;
}

// Peers share the wiring and the network key and are plugged in. Whether the local device itself
// is plugged in is not asked here; Transmit checks that before it answers.
std::vector<SimDevice*> SimNetwork::Peers(const SimDevice& local) {
  std::vector<SimDevice*> peers;
  for (SimDevice& device : devices_) {
    if (&device == &local || !device.config.plugged) continue;
    if (device.config.wiring != local.config.wiring) continue;
    if (device.networkKey != local.networkKey) continue;
    peers.push_back(&device);
  }
  return peers;
}

size_t SimNetwork::Transmit(int adapter, const uint8_t* frame, size_t length) {
  if (adapter < 0 || adapter >= static_cast<int>(adapters_.size())) return 0;
  // Logged ahead of the checks below, so frames that nobody answers are recorded too.
  Log(received_, CurrentClock().NowMs(), adapter, frame, length);
  const FrameReader reader(frame, length);
  // AV frames are handled before the lookup of a local 1.0 device, so they can be answered on an
  // adapter that has none or an unplugged one.
  if (reader.Be16(kEthertypeField) == kAvEthertype) {
    size_t count = 0;
    for (SimAvReply& reply : av_.Answer(adapter, frame, length))
      count += Queue(adapter, reply.from->config.latencyMs, reply.from->config.loss,
                     std::move(reply.frame));
    return count;
  }
  SimDevice* local = LocalDevice(adapter);
  if (local == nullptr || !local->config.plugged) return 0;
  if (!reader.IsManagement() || !reader.Holds(kFirstDataField)) return 0;
  return AnswerManagement(adapter, *local, frame, length);
}

}  // namespace qs
