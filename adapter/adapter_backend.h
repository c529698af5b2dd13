// What a source of raw Ethernet frames must offer the adapter layer: enumerate interfaces, open
// and close them, read their address, install the frame filter, send, and hand over received
// frames without blocking. One backend serves at a time (libpcap, the simulated powerline, a
// scripted one in tests).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "protocol/av_frame_layout.h"
#include "protocol/frame_layout.h"

namespace qs {

// One classic BPF instruction: 16-bit code, true jump, false jump, 32-bit constant.
struct FilterInstruction {
  uint16_t code;
  uint8_t jt;
  uint8_t jf;
  uint32_t k;
};

// Passes a frame whole when its ethertype is 0x887B and drops it otherwise.
inline constexpr FilterInstruction kManagementFrameFilter[4] = {
    {0x0028, 0, 0, kOffsetEthertype},  // load the 16-bit word at offset 12 (the ethertype)
    {0x0015, 0, 1, kMgmtEthertype},    // equal to 0x887B: go on, else skip one
    {0x0006, 0, 0, 0xFFFFFFFF},        // accept the whole frame
    {0x0006, 0, 0, 0},                 // reject the frame
};

// Passes a frame whole when its ethertype is 0x887B (HomePlug 1.0) or 0x88E1 (HomePlug AV) and
// drops it otherwise: the filter the adapters are opened with.
inline constexpr FilterInstruction kHomePlugFrameFilter[5] = {
    {0x0028, 0, 0, kOffsetEthertype},  // load the ethertype
    {0x0015, 2, 0, kMgmtEthertype},    // 0x887B: accept
    {0x0015, 1, 0, kAvEthertype},      // 0x88E1: accept
    {0x0006, 0, 0, 0},                 // reject the frame
    {0x0006, 0, 0, 0xFFFFFFFF},        // accept the whole frame
};

class AdapterBackend {
 public:
  virtual ~AdapterBackend() = default;
  // Names of the host's adapters in a stable order; false when enumeration itself fails.
  virtual bool Enumerate(std::vector<std::string>& names) = 0;
  // Opens an adapter by name; a handle of 0 or above, -1 on failure.
  virtual int Open(const std::string& name) = 0;
  // Ends the use of a handle by the engine; a backend may keep the interface open until the next
  // Open of it, the next enumeration or ReleaseIdle.
  virtual void Close(int handle) = 0;
  // Really closes whatever Close kept open (promiscuous reception ends with it).
  virtual void ReleaseIdle() {}
  virtual bool QueryMac(int handle, uint8_t mac[6]) = 0;
  virtual bool InstallFilter(int handle, const FilterInstruction* program, size_t count) = 0;
  virtual bool SetPromiscuous(int handle, bool on) = 0;
  virtual bool Send(int handle, const uint8_t* frame, size_t length) = 0;
  // Hands over the frames gathered to be sent several at once; a backend that sends each frame
  // at once has nothing to do.
  virtual void Flush() {}
  // Copies the next received frame out without blocking; false when none is waiting.
  virtual bool Receive(int handle, uint8_t* frame, size_t capacity, size_t& length) = 0;
  // Why the last Receive on this handle returned false when that was a failure (the interface
  // went away, the permission was lost); empty when nothing was waiting or a frame came.
  virtual std::string ReceiveError(int /*handle*/) const { return {}; }

  // The last failure of enumeration, open, send or receive, empty when none happened. A backend
  // that cannot fail keeps it empty.
  virtual std::string LastError() const { return {}; }
  // Set when an adapter could not be opened for lack of permission: what is missing and how to
  // grant it. Cleared by the next enumeration.
  virtual std::string AccessProblem() const { return {}; }
};

}  // namespace qs
