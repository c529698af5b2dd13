#include "link/frame_policy.h"

#include "adapter/adapter_link.h"

namespace qs {

namespace {

constexpr size_t kEthernetHeader = 14;
constexpr uint16_t kLoadHalfWord = 0x28;  // ldh [k]
constexpr uint16_t kJumpIfEqual = 0x15;   // jeq #k, jt, jf
constexpr uint16_t kReturn = 0x06;        // ret #k

}  // namespace

bool IsHomePlugEthertype(uint16_t ethertype) {
  return ethertype == kMgmtEthertype || ethertype == kAvEthertype;
}

uint16_t FrameEthertype(const uint8_t* frame, size_t length) {
  if (frame == nullptr || length < kEthernetHeader) return 0;
  return static_cast<uint16_t>(frame[kOffsetEthertype] << 8 | frame[kOffsetEthertype + 1]);
}

const char* SendRefusal(const uint8_t* frame, size_t length) {
  if (length > kMaxFrameLength) return "longer than 1514 bytes";
  if (frame == nullptr || length < kEthernetHeader) return "shorter than an Ethernet header";
  if (!IsHomePlugEthertype(FrameEthertype(frame, length))) return "not a HomePlug frame";
  // The group bit of the source address: multicast and broadcast are never a sender.
  if ((frame[6] & 0x01) != 0) return "a group source address";
  return nullptr;
}

std::vector<FilterInstruction> HomePlugFilter(uint16_t ethertype) {
  if (ethertype != 0)
    return {{kLoadHalfWord, 0, 0, kOffsetEthertype},
            {kJumpIfEqual, 0, 1, ethertype},
            {kReturn, 0, 0, 0xFFFFFFFF},
            {kReturn, 0, 0, 0}};
  return {{kLoadHalfWord, 0, 0, kOffsetEthertype},
          {kJumpIfEqual, 2, 0, kMgmtEthertype},
          {kJumpIfEqual, 1, 0, kAvEthertype},
          {kReturn, 0, 0, 0},
          {kReturn, 0, 0, 0xFFFFFFFF}};
}

}  // namespace qs
