// The request handling of quillstream-link: answers the program's requests over an adapter
// backend (libpcap in the helper) and hands the received frames on, several per message. It
// refuses, with no effect, every frame that frame_policy refuses (each with a SendFailed message),
// a filter for another ethertype (0 stands for both HomePlug ethertypes), opens and closes beyond
// the OpenBudget (a Failed reply of kind Busy), and an interface that is not opened as listed.
//
// An interface is checked afresh at each open: it must have been listed, still carry the name and
// index it was listed with, be a physical Ethernet interface now, and be among those the
// administrator's file allows when there is one. Virtual interfaces (veth pairs, bridges) are
// opened only for a caller that is root, who could open them anyway and whom the administrator's
// file does not bind.
// Frames of another ethertype than the handle's filter, and frames for other hosts, are never
// delivered, whatever the kernel let through before the filter was in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "adapter/adapter_backend.h"
#include "adapter/link_protocol.h"
#include "link/allowed_interfaces.h"
#include "link/frame_policy.h"
#include "link/listed_interfaces.h"
#include "link/open_budget.h"

namespace qs {

// The monotonic clock in milliseconds.
uint64_t MonotonicMs();

struct LinkServiceSettings {
  // Lists the host's interfaces; false when they cannot be listed.
  std::function<bool(std::vector<LinkInterface>&)> survey = [](std::vector<LinkInterface>& list) {
    return ListInterfaces(list);
  };
  // One interface as it is now; false when there is none of that name.
  std::function<bool(const std::string&, InterfaceVerdict&)> inspect =
      [](const std::string& name, InterfaceVerdict& verdict) {
        return InspectInterface(name, verdict);
      };
  std::filesystem::path allowedFile = kAllowedInterfacesFile;
  std::function<uint64_t()> nowMs = MonotonicMs;
  bool callerIsRoot = false;  // the real user id of the helper is 0
  uint8_t permissions = 0;    // kLinkHasNetRaw, as the hello reply says
  // Called at each list with the interfaces that may be opened, so the backend can close what it
  // kept open of the others (an interface that went away).
  std::function<void(const std::vector<std::string>&)> listed;
};

class LinkService {
 public:
  // Sends one message to the program; false when the program's end is gone.
  using Sender = std::function<bool(const LinkMessage&)>;

  LinkService(AdapterBackend& backend, Sender send, LinkServiceSettings settings);

  // Reads one request and answers it. False when the exchange ends: the program speaks another
  // version, or its end is gone.
  bool HandleRequest(const uint8_t* data, size_t size);
  // Delivers up to `limit` frames waiting on each of `handles`, gathered into as few messages as
  // their bounds allow, and a handle's receive failure once. False when the program's end is
  // gone.
  bool DeliverFrames(const std::vector<int>& handles, size_t limit);
  // The open handles whose frames are delivered (not failed), lowest first.
  std::vector<int> ReceivingHandles() const;

 private:
  struct OpenHandle {
    std::string name;
    uint16_t ethertype = 0;  // the filter's, 0 for both HomePlug ethertypes
    bool failed = false;     // its receive failed: reported once, no longer read
    LinkCounters counters;
  };
  // What the helper knows of an interface it opened: kept across the program's closes and
  // reopens, forgotten when the interface is no longer listed under its name and index.
  struct Interface {
    int32_t index = 0;
    AddressPins pins;
  };

  bool Answer(const LinkMessage& request);

  bool Refuse(LinkError error, std::string text);
  bool List();
  bool Open(const std::string& name);
  bool Close(int handle);
  bool Send(const std::vector<LinkFrame>& frames);
  bool SendFailed(int handle, LinkError error, std::string text);
  bool Filter(int handle, uint16_t ethertype);
  // Why `name` may not be opened now; empty when it may. Sets `index` to its interface index.
  std::string InterfaceRefusal(const std::string& name, int32_t& index) const;
  // Why an interface with `use` may not be opened by this caller; empty when it may.
  std::string UseRefusal(const std::string& name, InterfaceUse use) const;
  OpenHandle* Find(int handle);
  // The pins of the handle's interface; nullptr when it is no longer listed as it was opened.
  AddressPins* PinsOf(const OpenHandle& open);

  AdapterBackend& backend_;
  Sender send_;
  LinkServiceSettings settings_;
  bool greeted_ = false;
  std::vector<LinkInterface> listed_;
  std::map<int, OpenHandle> handles_;
  std::map<std::string, Interface> interfaces_;
  OpenBudget budget_;
};

}  // namespace qs
