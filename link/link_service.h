// The request handling of quillstream-link: answers the program's requests over an adapter
// backend (libpcap in the helper) and hands the received frames on. It refuses, with a Failed
// reply and no effect, every send that frame_policy refuses, a filter for another ethertype (0
// stands for both HomePlug ethertypes), and an interface it did not list or that is not a physical
// Ethernet interface. Virtual interfaces (veth pairs, bridges) are opened only for a caller that
// is root, who could open them anyway.
// Frames of another ethertype than the handle's filter are never delivered, whatever the kernel
// let through before the filter was in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "adapter/adapter_backend.h"
#include "adapter/link_protocol.h"
#include "link/listed_interfaces.h"

namespace qs {

struct LinkServiceSettings {
  // Lists the host's interfaces; false when they cannot be listed.
  std::function<bool(std::vector<LinkInterface>&)> survey = [](std::vector<LinkInterface>& list) {
    return ListInterfaces(list);
  };
  bool callerIsRoot = false;  // the real user id of the helper is 0
  uint8_t permissions = 0;    // kLinkHasNetRaw and kLinkHasNetAdmin, as the hello reply says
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
  // Delivers up to `limit` frames waiting on `handle`, or its receive failure once. False when
  // the program's end is gone.
  bool DeliverFrames(int handle, size_t limit);
  // The open handles whose frames are delivered (not failed), lowest first.
  std::vector<int> ReceivingHandles() const;

 private:
  struct OpenHandle {
    std::string name;
    uint16_t ethertype = 0;  // the filter's, 0 for both HomePlug ethertypes
    bool failed = false;     // its receive failed: reported once, no longer read
    LinkCounters counters;
  };

  bool Answer(const LinkMessage& request);

  bool Refuse(LinkError error, std::string text);
  bool List();
  bool Open(const std::string& name);
  bool Send(int handle, const std::vector<uint8_t>& frame);
  bool Filter(int handle, uint16_t ethertype);
  // Why `name` may not be opened; empty when it may.
  std::string InterfaceRefusal(const std::string& name) const;
  OpenHandle* Find(int handle);

  AdapterBackend& backend_;
  Sender send_;
  LinkServiceSettings settings_;
  bool greeted_ = false;
  std::vector<LinkInterface> listed_;
  std::map<int, OpenHandle> handles_;
};

}  // namespace qs
