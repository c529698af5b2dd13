// The AV poll's own records, owned with the engine's other records: whether the poll runs, what
// each AV network of the model (model/av_stations.h) was asked and answered in the cycle that
// runs, and the AV frames kept for an operation that waits for a confirm.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "engine/model/av_stations.h"
#include "protocol/mac_address.h"

namespace qs {

// AV frames kept for a waiting operation at most; older ones are dropped.
constexpr size_t kAvInboxSize = 32;

// What one network was asked and answered since its cycle began.
struct AvCycleProgress {
  bool localAnswered = false;  // the local device confirmed its version
  bool infoAsked = false;      // the network information was requested
  bool infoAnswered = false;
  std::vector<MacAddress> stationsAsked;  // version requests sent to stations
};

// An AV frame addressed to this host, as received on an open adapter.
struct AvReceivedFrame {
  int adapter = 0;
  std::vector<uint8_t> bytes;
};

struct AvPollState {
  bool polling = false;                   // off at program start; the programs switch it on
  bool cycleOpen = false;                 // the current cycle's requests went out
  std::vector<AvCycleProgress> progress;  // one per network of AvNetworks(), at the same index
  std::deque<AvReceivedFrame> inbox;
};

}  // namespace qs
