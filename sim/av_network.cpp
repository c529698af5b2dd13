/*
 * Keeps the AV devices in one vector and works out from it who hears a frame and what they reply.
 * The public Answer reads the header and collects the devices addressed; the private one builds
 * each device's confirm by message type. Membership is not stored: NetworkPeers compares plug
 * state, wiring and NMK on each call, so a key written by SetKey regroups the devices for later
 * frames. Replies and peer lists point into the vector, so adding a device can invalidate them.
 */
#include "sim/av_network.h"

#include <algorithm>

namespace qs {

SimAvDevice MakeSimAvDevice(const SimAvDeviceConfig& config, int adapter) {
  SimAvDevice device;
  device.config = config;
  device.adapter = adapter;
  device.dak = DeviceAccessKeyOf(config.password);
  // An explicit NMK wins, and the network name then plays no part in the key.
  device.nmk = config.nmk ? *config.nmk : NetworkMembershipKeyOf(config.networkName);
  return device;
}

SimAvNetwork::SimAvNetwork(const SimConfig& config) {
  for (size_t i = 0; i < config.adapters.size(); ++i)
    if (config.adapters[i].avLocal)
      devices_.push_back(MakeSimAvDevice(*config.adapters[i].avLocal, static_cast<int>(i)));
  // A remote that AddRemote refuses is left out, and construction goes on with the next.
  for (const SimAvDeviceConfig& remote : config.avRemotes) AddRemote(remote);
}

SimAvDevice* SimAvNetwork::Find(const uint8_t mac[6]) {
  for (SimAvDevice& device : devices_)
    if (MacEqual(device.config.mac.data(), mac)) return &device;
  return nullptr;
}

// Expects an index from 0 up; -1 would match the first remote device, since remotes carry that
// value.
SimAvDevice* SimAvNetwork::LocalDevice(int adapter) {
  for (SimAvDevice& device : devices_)
    if (device.adapter == adapter) return &device;
  return nullptr;
}

bool SimAvNetwork::AddRemote(const SimAvDeviceConfig& config) {
  // Local devices do not count towards the limit, but the MAC check below covers them as well.
  const auto remotes = std::count_if(devices_.begin(), devices_.end(),
                                     [](const SimAvDevice& d) { return d.adapter < 0; });
  if (static_cast<size_t>(remotes) >= kMaxSimAvRemotes || Find(config.mac.data()) != nullptr)
    return false;
  devices_.push_back(MakeSimAvDevice(config, -1));
  return true;
}

std::vector<const SimAvDevice*> SimAvNetwork::NetworkPeers(const SimAvDevice& device) const {
  std::vector<const SimAvDevice*> peers;
  if (!device.config.plugged) return peers;
  for (const SimAvDevice& other : devices_) {
    if (&other == &device || !other.config.plugged) continue;
    if (other.config.wiring != device.config.wiring || other.nmk != device.nmk) continue;
    peers.push_back(&other);
  }
  return peers;
}

// The first source that knows the link decides: an entry held by `from`, then one held by `to`,
// then the rates configured for the link with the local device.
SimAvLink SimAvNetwork::LinkRates(const SimAvDevice& from, const SimAvDevice& to) const {
  for (const SimAvLink& link : from.config.links)
    if (link.peer == to.config.mac) return link;
  // The other end's entry is seen from its side, so the directions swap: if `to` lists TX 80 and
  // RX 50, `from` reports TX 50 and RX 80.
  for (const SimAvLink& link : to.config.links)
    if (link.peer == from.config.mac) return {to.config.mac, link.rxRateMbps, link.txRateMbps};
  const SimAvDeviceConfig& a = from.config;
  const SimAvDeviceConfig& b = to.config;
  // A remote's configured rates are already written from the local device's side. They pass
  // unchanged when `from` is local and are swapped when `to` is.
  if (from.adapter >= 0) return {b.mac, b.txRateMbps, b.rxRateMbps};
  if (to.adapter >= 0) return {b.mac, a.rxRateMbps, a.txRateMbps};
  // Two remote devices: each direction is as good as the weaker of its two ends.
  return {b.mac, std::min(a.rxRateMbps, b.txRateMbps), std::min(b.rxRateMbps, a.txRateMbps)};
}

std::vector<AvNetworkInfo> SimAvNetwork::NetworkInfoOf(const SimAvDevice& device) const {
  std::vector<const SimAvDevice*> members = NetworkPeers(device);
  if (members.empty()) return {};
  members.push_back(&device);
  std::sort(members.begin(), members.end());  // device order: they share one vector
  // A TEI is the position in the sorted members plus one, so each member of the network computes
  // the same numbers whichever device is asked.
  auto teiOf = [&](const SimAvDevice* member) {
    return static_cast<uint8_t>(std::find(members.begin(), members.end(), member) -
                                members.begin() + 1);
  };
  AvNetworkInfo network;
  network.nid = NetworkIdOf(device.nmk);
  // The low four bits of the first NID byte: 0xB7 would give 7.
  network.snid = network.nid[0] & 0x0F;
  network.tei = teiOf(&device);
  network.role = members.front() == &device ? kAvRoleCoordinator : kAvRoleStation;
  network.ccoMac = members.front()->config.mac;
  network.ccoTei = 1;
  for (const SimAvDevice* member : members) {
    if (member == &device) continue;
    const SimAvLink link = LinkRates(device, *member);
    network.stations.push_back(
        {member->config.mac, teiOf(member), {}, link.txRateMbps, link.rxRateMbps});
  }
  return {network};
}

std::vector<SimAvReply> SimAvNetwork::Answer(int adapter, const uint8_t* frame, size_t length) {
  std::vector<SimAvReply> replies;
  const std::optional<AvHeader> header = ReadAvHeader(frame, length);
  SimAvDevice* local = LocalDevice(adapter);
  // The local device is the only way onto the mains, so when it is absent or unplugged the remote
  // devices stay silent too.
  if (!header || AvMode(header->mmtype) != kAvRequest || local == nullptr || !local->config.plugged)
    return replies;
  const MacAddress& to = header->destination;
  const bool broadcast = IsBroadcastMac(to.data());
  const bool toLocal = to == kAvLocalDeviceMac || to == local->config.mac;
  // Who hears it is settled before anyone answers: a new key changes the network only after.
  std::vector<SimAvDevice*> addressed;
  if (broadcast || toLocal) addressed.push_back(local);
  // NetworkPeers gives const pointers; Find fetches the same device by its MAC in a form that
  // SetKey may change.
  if (!toLocal)
    for (const SimAvDevice* peer : NetworkPeers(*local))
      if (broadcast || peer->config.mac == to) addressed.push_back(Find(peer->config.mac.data()));
  for (SimAvDevice* device : addressed) Answer(*device, *header, frame, length, replies);
  return replies;
}

// A known message type whose body does not parse gets no reply, just like an unknown type.
void SimAvNetwork::Answer(SimAvDevice& device, const AvHeader& header, const uint8_t* frame,
                          size_t length, std::vector<SimAvReply>& replies) {
  const MacAddress& requester = header.source;
  const MacAddress& self = device.config.mac;
  switch (AvMessage(header.mmtype)) {
    case kAvSoftwareVersion:
      if (ReadAvVendorHeader(frame, length, kAvSoftwareVersion | kAvRequest))
        replies.push_back({&device, BuildSoftwareVersionConfirm(
                                        requester, self,
                                        {kAvSuccess, device.config.deviceClass,
                                         device.config.firmware, device.config.chipIdent})});
      return;
    case kAvNetworkInfo:
      if (ReadAvVendorHeader(frame, length, kAvNetworkInfo | kAvRequest))
        replies.push_back(
            {&device, BuildNetworkInfoConfirm(requester, self, NetworkInfoOf(device), header.mmv)});
      return;
    case kAvSetKey:
      if (const std::optional<AvSetKey> key = ReadSetKeyRequest(frame, length)) {
        // The confirm goes out with success even if no remote device took the key.
        SetKey(device, *key);
        replies.push_back({&device, BuildSetKeyConfirm(requester, self, kAvSuccess)});
      }
      return;
    default:
      return;
  }
}

void SimAvNetwork::SetKey(SimAvDevice& device, const AvSetKey& key) {
  // An all-zero remote address means the key is for the device that received the request.
  if (!MacIsSet(key.remote.data())) {
    device.nmk = key.nmk;
    return;
  }
  // The key travels to the remote device under its DAK: only the device whose DAK it is, within
  // reach on the same wiring, can read it; sent to the broadcast address, whichever device that
  // is. The confirm tells only that the key went out.
  const bool broadcast = IsBroadcastMac(key.remote.data());
  // This walks all devices rather than NetworkPeers, because a device still on another NMK must be
  // reachable to be brought into the network.
  for (SimAvDevice& remote : devices_) {
    if (&remote == &device || (!broadcast && remote.config.mac != key.remote)) continue;
    if (remote.config.plugged && remote.config.wiring == device.config.wiring &&
        remote.dak == key.dak)
      remote.nmk = key.nmk;
  }
}

}  // namespace qs
