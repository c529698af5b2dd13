// What quillstream-link lets through for the program that started it. Only HomePlug frames (the
// 1.0 management ethertype 0x887B and the AV ethertype 0x88E1), whole Ethernet frames of at most
// 1514 bytes (FrameShapeRefusal), and on each interface:
//
// - sent only from the interface's own address, or from an individual, non-zero address heard as
//   the source of a HomePlug frame delivered on that interface: the local powerline devices, in
//   whose name some requests go out;
// - delivered only when addressed to the interface, to a group address, or to an address the
//   program's own frames used as their source on that interface (the local device's replies to
//   requests sent in its name). Other hosts' frames, which promiscuous reception also brings, are
//   never handed over.
//
// The addresses heard and used are kept per interface while the helper runs, at most
// kMaxPinnedAddresses of each; the longest unheard (unused) one makes room for a new one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "adapter/adapter_backend.h"
#include "adapter/link_protocol.h"

namespace qs {

constexpr size_t kMaxPinnedAddresses = 64;

using MacBytes = std::array<uint8_t, 6>;

class AddressPins {
 public:
  explicit AddressPins(const MacBytes& own = {}) : own_(own) {}
  const MacBytes& Own() const { return own_; }

  // Why `frame` may not go out on this interface; nullptr when it may, and then its source
  // counts as used.
  const char* SendRefusal(const uint8_t* frame, size_t length);
  // True when a received HomePlug frame is for this host; its source then counts as heard.
  bool Deliver(const uint8_t* frame, size_t length);

 private:
  struct Entry {
    MacBytes mac;
    uint64_t stamp;  // when last heard or used, in this object's own count
  };
  static Entry* Find(std::vector<Entry>& entries, const uint8_t* mac);
  void Note(std::vector<Entry>& entries, const uint8_t* mac);

  MacBytes own_;
  std::vector<Entry> heard_;
  std::vector<Entry> used_;
  uint64_t clock_ = 0;
};

// The kernel filter that passes frames of `ethertype` whole and drops every other; with 0 it
// passes both HomePlug ethertypes.
std::vector<FilterInstruction> HomePlugFilter(uint16_t ethertype);

}  // namespace qs
