/*
 * Decides which frames may be sent and which received ones are handed over, and builds the
 * matching kernel filter. The two checks feed each other through two address lists: Deliver notes
 * a source as heard, SendRefusal accepts a heard source and notes it as used, and Deliver then
 * accepts frames addressed to it.
 */
#include "link/frame_policy.h"

#include <algorithm>
#include <cstring>

namespace qs {

namespace {

constexpr size_t kDestination = 0;
constexpr size_t kSource = 6;
constexpr uint16_t kLoadHalfWord = 0x28;  // ldh [k]
constexpr uint16_t kJumpIfEqual = 0x15;   // jeq #k, jt, jf
constexpr uint16_t kReturn = 0x06;        // ret #k

// Ethernet marks group addresses, broadcast among them, by the lowest bit of the first byte.
bool IsGroup(const uint8_t* mac) {
  return (mac[0] & 0x01) != 0;
}

bool IsZero(const uint8_t* mac) {
  return std::all_of(mac, mac + 6, [](uint8_t byte) { return byte == 0; });
}

}  // namespace

AddressPins::Entry* AddressPins::Find(std::vector<Entry>& entries, const uint8_t* mac) {
  for (Entry& entry : entries)
    if (std::memcmp(entry.mac.data(), mac, 6) == 0) return &entry;
  return nullptr;
}

// Restamps a known address or adds a new one; in a full list the entry with the lowest stamp is
// overwritten. The clock rises with each call, so no two entries of a list share a stamp.
void AddressPins::Note(std::vector<Entry>& entries, const uint8_t* mac) {
  ++clock_;
  if (Entry* known = Find(entries, mac)) {
    known->stamp = clock_;
    return;
  }
  Entry entry{{}, clock_};
  std::memcpy(entry.mac.data(), mac, 6);
  if (entries.size() < kMaxPinnedAddresses) {
    entries.push_back(entry);
    return;
  }
  *std::min_element(entries.begin(), entries.end(),
                    [](const Entry& a, const Entry& b) { return a.stamp < b.stamp; }) = entry;
}

const char* AddressPins::SendRefusal(const uint8_t* frame, size_t length) {
  if (const char* refusal = FrameShapeRefusal(frame, length)) return refusal;
  const uint8_t* source = frame + kSource;
  // The own address needs no note, since Deliver compares with it directly.
  if (std::memcmp(source, own_.data(), 6) == 0) return nullptr;
  if (Find(heard_, source) == nullptr)
    return "a source address that is neither the interface's nor a device's heard on it";
  Note(used_, source);
  return nullptr;
}

bool AddressPins::Deliver(const uint8_t* frame, size_t length) {
  if (frame == nullptr || length < kSource + 6) return false;
  const uint8_t* destination = frame + kDestination;
  const bool forUs = IsGroup(destination) || std::memcmp(destination, own_.data(), 6) == 0 ||
                     Find(used_, destination) != nullptr;
  if (!forUs) return false;
  const uint8_t* source = frame + kSource;
  // Group and zero addresses are no device's: a forged reply does not make them a source.
  if (!IsGroup(source) && !IsZero(source) && std::memcmp(source, own_.data(), 6) != 0)
    Note(heard_, source);
  return true;
}

std::vector<FilterInstruction> HomePlugFilter(uint16_t ethertype) {
  // Jump offsets count the instructions to skip: a match goes on to the return that keeps the
  // whole frame, a mismatch skips it and reaches the return of 0, which drops the frame.
  if (ethertype != 0)
    return {{kLoadHalfWord, 0, 0, kOffsetEthertype},
            {kJumpIfEqual, 0, 1, ethertype},
            {kReturn, 0, 0, 0xFFFFFFFF},
            {kReturn, 0, 0, 0}};
  // The first match skips two instructions and the second skips one, both landing on the last
  // return; no match falls through to the 0.
  return {{kLoadHalfWord, 0, 0, kOffsetEthertype},
          {kJumpIfEqual, 2, 0, kMgmtEthertype},
          {kJumpIfEqual, 1, 0, kAvEthertype},
          {kReturn, 0, 0, 0},
          {kReturn, 0, 0, 0xFFFFFFFF}};
}

}  // namespace qs
