// A simulated powerline network for the membership operations: one host adapter with its local
// device (HomePlug 1.0 or High Speed) and remote devices with known device passwords, the engine
// restarted on it and the local device's parameter block mirrored, the database empty.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "adapter/adapter_link.h"
#include "crypto/key_derivation.h"
#include "engine/detection.h"
#include "engine/frames.h"
#include "engine/model/device_model.h"
#include "engine/receive_path.h"
#include "engine/replies.h"
#include "membership/progress.h"
#include "sim/sim_link.h"
#include "sim/sim_network.h"
#include "store/device_database.h"
#include "tests/support/fixture.h"

namespace qs::test {

using Bytes = std::vector<uint8_t>;

inline MacAddress MacOf(const char* text) {
  Bytes bytes = Mac(text);
  MacAddress mac{};
  std::memcpy(mac.data(), bytes.data(), 6);
  return mac;
}

const MacAddress kHostMac = MacOf("02:00:00:00:00:01");
const MacAddress kLocalMac = MacOf("00:B0:52:00:00:01");
const MacAddress kBroadcast = MacOf("FF:FF:FF:FF:FF:FF");

inline SimDeviceConfig DeviceConfig(const MacAddress& mac, const std::string& password,
                                    const std::string& network = "HomePlug",
                                    SimKind kind = SimKind::HomePlug10) {
  SimDeviceConfig device;
  device.mac = mac;
  device.password = password;
  device.networkName = network;
  device.kind = kind;
  return device;
}

class MembershipFixture : public Fixture {
 protected:
  // Builds the network, restarts the engine on it and leaves the logs and notices empty. The
  // selected network name is `selectedNetwork`, where the local device starts too.
  void Start(const std::vector<SimDeviceConfig>& remotes,
             const std::string& selectedNetwork = "HomePlug",
             SimKind localKind = SimKind::HomePlug10) {
    ResetEngineState();
    ResetDatabaseState();
    SimConfig config;
    SimAdapterConfig adapter;
    adapter.name = "sim0";
    adapter.mac = kHostMac;
    adapter.local = DeviceConfig(kLocalMac, "LOCALDEVICEPASSWD", selectedNetwork, localKind);
    config.adapters.push_back(adapter);
    config.remotes = remotes;
    net = UseSimulatedNetwork(config);
    ASSERT_TRUE(RestartEngine());
    ASSERT_TRUE(MacEqual(SelectedTable().localMac, kLocalMac.data()));
    ASSERT_EQ(Engine().highSpeed != 0, localKind == SimKind::HighSpeed);
    std::memset(SelectedTable().networkName, 0, sizeof SelectedTable().networkName);
    std::strncpy(SelectedTable().networkName, selectedNetwork.c_str(), 24);
    if (localKind == SimKind::HomePlug10) {
      // What the scan cycle's parameter read leaves in the mirror.
      SendParamRead(0, SelectedHostMac(), kBroadcastMac, kParamSelectorEeprom);
      DrainReplies();
      ASSERT_EQ(std::memcmp(Engine().paramBlock, Device(kLocalMac).paramBlock.data(), 50), 0);
    }
    net->ClearLogs();
    notice.events.clear();
    notice.messages.clear();
  }

  qs::SimDevice& Device(const MacAddress& mac) {
    qs::SimDevice* device = net->FindDevice(mac.data());
    EXPECT_NE(device, nullptr);
    return *device;
  }

  bool OnNetwork(const MacAddress& mac, const std::string& name) {
    return Device(mac).networkKey == KeyOf(name.c_str());
  }

  // Polls everybody through the local device and returns who on the mains answered within 200 ms
  // (the local device's answer for itself left out).
  std::vector<MacAddress> PollAnswers() {
    SendPoll(0, SelectedHostMac(), kBroadcastMac);
    std::vector<MacAddress> answered;
    uint8_t frame[kReceiveCapacity];
    size_t length = 0;
    const uint32_t start = TickCount();
    while (TickCount() - start < 200) {
      if (!ReadAnyFrame(frame, length)) {
        Sleep(1);
        continue;
      }
      if (length > kOffsetType && frame[kOffsetType] == kEntryPollReply &&
          !MacEqual(frame + 6, SelectedLocalMac())) {
        MacAddress sender{};
        std::memcpy(sender.data(), frame + 6, 6);
        answered.push_back(sender);
      }
    }
    return answered;
  }

  // The frames the simulated devices received from the host, in order.
  std::vector<Bytes> Wire() const {
    std::vector<Bytes> frames;
    for (const SimFrameRecord& record : net->ReceivedFrames()) frames.push_back(record.bytes);
    return frames;
  }

  // Adds a database entry (as the Main page or an earlier check left it).
  DeviceEntry& AddEntry(const MacAddress& mac, const char* name, const char* password) {
    DeviceDatabase& database = Database();
    DeviceEntry& entry = database.entries[database.count++];
    entry = DeviceEntry{};
    std::memcpy(entry.mac, mac.data(), 6);
    std::strncpy(entry.name, name, 31);
    std::strncpy(entry.password, password, 37);
    std::strcpy(entry.network, "HomePlug");
    return entry;
  }

  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const auto& message : notice.messages)
      texts.push_back(message.caption + "|" + message.text);
    return texts;
  }

  std::shared_ptr<SimNetwork> net;
};

// Frames as the host sends them, padded to the 60-byte minimum.
inline Bytes Header(const MacAddress& destination, uint8_t count, uint8_t type, uint8_t length) {
  Bytes frame(60, 0);
  std::memcpy(frame.data(), destination.data(), 6);
  std::memcpy(frame.data() + 6, kHostMac.data(), 6);
  frame[12] = 0x88;
  frame[13] = 0x7B;
  frame[14] = count;
  frame[15] = type;
  frame[16] = length;
  return frame;
}

// A key installation; `override` holds the three override bytes, or nothing without the entry.
inline Bytes InstallFrame(const MacAddress& destination, uint8_t select, const NetworkKey& key,
                          const std::vector<uint8_t>& override) {
  Bytes frame = Header(destination, override.empty() ? 1 : 2, 0x04, 9);
  frame[17] = select;
  std::memcpy(frame.data() + 18, key.data(), 8);
  if (!override.empty()) {
    frame[26] = 0x1F;
    frame[27] = 3;
    std::memcpy(frame.data() + 28, override.data(), 3);
  }
  return frame;
}

inline Bytes ParamReadFrame() {
  return Header(kBroadcast, 1, 0x19, 15);
}

inline Bytes LocalOverrideFrame(const std::vector<uint8_t>& bytes) {
  Bytes frame = Header(kBroadcast, 1, 0x1F, 3);
  std::memcpy(frame.data() + 17, bytes.data(), 3);
  return frame;
}

inline Bytes PollFrame(const MacAddress& destination) {
  return Header(destination, 1, 0x07, 0);
}

inline NetworkKey KeyAt(const Bytes& frame, size_t offset) {
  NetworkKey key{};
  if (frame.size() >= offset + 8) std::memcpy(key.data(), frame.data() + offset, 8);
  return key;
}

}  // namespace qs::test
