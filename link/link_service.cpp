#include "link/link_service.h"

#include <algorithm>
#include <utility>

#include "link/frame_policy.h"

namespace qs {

namespace {

// Room for any frame a capture handle hands over (its snapshot length).
constexpr size_t kDeliveryCapacity = 2048;

bool IsPhysicalEthernet(InterfaceUse use) {
  return use == InterfaceUse::Used || use == InterfaceUse::Down || use == InterfaceUse::NoCarrier ||
         use == InterfaceUse::BeyondLimit;
}

bool IsVirtualEthernet(InterfaceUse use) {
  return use == InterfaceUse::Bridge || use == InterfaceUse::Virtual;
}

}  // namespace

LinkService::LinkService(AdapterBackend& backend, Sender send, LinkServiceSettings settings)
    : backend_(backend), send_(std::move(send)), settings_(std::move(settings)) {}

bool LinkService::HandleRequest(const uint8_t* data, size_t size) {
  LinkMessage request;
  if (!DecodeLinkMessage(data, size, request) || !IsLinkRequest(request.type))
    return Refuse(LinkError::Malformed, "the request could not be read");
  if (request.type == LinkMessageType::Hello) {
    if (request.version != kLinkProtocolVersion) {
      Refuse(LinkError::Version,
             "quillstream-link speaks version " + std::to_string(kLinkProtocolVersion));
      return false;
    }
    greeted_ = true;
    LinkMessage reply;
    reply.type = LinkMessageType::HelloReply;
    reply.version = kLinkProtocolVersion;
    reply.permissions = settings_.permissions;
    return send_(reply);
  }
  if (!greeted_) return Refuse(LinkError::Version, "no hello yet");
  return Answer(request);
}

bool LinkService::Answer(const LinkMessage& request) {
  LinkMessage reply;
  reply.type = LinkMessageType::Done;
  switch (request.type) {
    case LinkMessageType::List:
      return List();
    case LinkMessageType::Open:
      return Open(request.text);
    case LinkMessageType::Send:
      return Send(request.handle, request.frame);
    case LinkMessageType::Filter:
      return Filter(request.handle, request.ethertype);
    case LinkMessageType::Close:
      if (Find(request.handle) == nullptr) return Refuse(LinkError::Refused, "no such handle");
      backend_.Close(request.handle);
      handles_.erase(request.handle);
      return send_(reply);
    case LinkMessageType::ReleaseIdle:
      backend_.ReleaseIdle();
      return send_(reply);
    case LinkMessageType::Counters: {
      const OpenHandle* open = Find(request.handle);
      if (open == nullptr) return Refuse(LinkError::Refused, "no such handle");
      reply.type = LinkMessageType::CountersReply;
      reply.handle = request.handle;
      reply.counters = open->counters;
      return send_(reply);
    }
    default:
      return Refuse(LinkError::Malformed, "the request could not be read");
  }
}

bool LinkService::Refuse(LinkError error, std::string text) {
  LinkMessage reply;
  reply.type = LinkMessageType::Failed;
  reply.error = error;
  reply.text = std::move(text);
  return send_(reply);
}

bool LinkService::List() {
  if (!settings_.survey(listed_)) {
    listed_.clear();
    return Refuse(LinkError::Failed, "cannot list the network interfaces");
  }
  if (settings_.listed) {
    std::vector<std::string> openable;
    for (const LinkInterface& entry : listed_)
      if (InterfaceRefusal(entry.name).empty()) openable.push_back(entry.name);
    settings_.listed(openable);
  }
  LinkMessage reply;
  reply.type = LinkMessageType::ListReply;
  reply.interfaces = listed_;
  return send_(reply);
}

std::string LinkService::InterfaceRefusal(const std::string& name) const {
  auto listed = std::find_if(listed_.begin(), listed_.end(),
                             [&](const LinkInterface& entry) { return entry.name == name; });
  if (listed == listed_.end()) return name + ": not among the listed interfaces";
  if (IsPhysicalEthernet(listed->use)) return {};
  if (settings_.callerIsRoot && IsVirtualEthernet(listed->use)) return {};
  return name + ": not a physical Ethernet interface";
}

bool LinkService::Open(const std::string& name) {
  const std::string refusal = InterfaceRefusal(name);
  if (!refusal.empty()) return Refuse(LinkError::Refused, refusal);
  const int handle = backend_.Open(name);
  if (handle < 0) {
    if (!backend_.AccessProblem().empty())
      return Refuse(LinkError::PermissionDenied, backend_.AccessProblem());
    return Refuse(LinkError::Failed, backend_.LastError());
  }
  // Until the program asks for one of them, both HomePlug ethertypes and nothing else.
  const std::vector<FilterInstruction> filter = HomePlugFilter(0);
  LinkMessage reply;
  reply.type = LinkMessageType::Opened;
  reply.handle = handle;
  if (!backend_.InstallFilter(handle, filter.data(), filter.size()) ||
      !backend_.QueryMac(handle, reply.mac.data())) {
    backend_.Close(handle);
    handles_.erase(handle);
    return Refuse(LinkError::Failed, backend_.LastError());
  }
  handles_[handle] = OpenHandle{name, 0, false, {}};
  return send_(reply);
}

bool LinkService::Send(int handle, const std::vector<uint8_t>& frame) {
  OpenHandle* open = Find(handle);
  if (open == nullptr) return Refuse(LinkError::Refused, "no such handle");
  if (const char* refusal = SendRefusal(frame.data(), frame.size())) {
    ++open->counters.sendsRefused;
    return Refuse(LinkError::Refused, open->name + ": " + refusal);
  }
  if (!backend_.Send(handle, frame.data(), frame.size()))
    return Refuse(LinkError::Failed, backend_.LastError());
  ++open->counters.framesOut;
  open->counters.bytesOut += frame.size();
  LinkMessage reply;
  reply.type = LinkMessageType::Done;
  return send_(reply);
}

bool LinkService::Filter(int handle, uint16_t ethertype) {
  OpenHandle* open = Find(handle);
  if (open == nullptr) return Refuse(LinkError::Refused, "no such handle");
  // 0 asks for both HomePlug ethertypes again, as after opening.
  if (ethertype != 0 && !IsHomePlugEthertype(ethertype))
    return Refuse(LinkError::Refused, open->name + ": not a HomePlug ethertype");
  const std::vector<FilterInstruction> filter = HomePlugFilter(ethertype);
  if (!backend_.InstallFilter(handle, filter.data(), filter.size()))
    return Refuse(LinkError::Failed, backend_.LastError());
  open->ethertype = ethertype;
  LinkMessage reply;
  reply.type = LinkMessageType::Done;
  return send_(reply);
}

LinkService::OpenHandle* LinkService::Find(int handle) {
  auto found = handles_.find(handle);
  return found != handles_.end() ? &found->second : nullptr;
}

bool LinkService::DeliverFrames(int handle, size_t limit) {
  OpenHandle* open = Find(handle);
  if (open == nullptr || open->failed) return true;
  LinkMessage message;
  message.type = LinkMessageType::Frame;
  message.handle = handle;
  message.frame.resize(kDeliveryCapacity);
  for (size_t i = 0; i < limit; ++i) {
    size_t length = 0;
    message.frame.resize(kDeliveryCapacity);
    if (!backend_.Receive(handle, message.frame.data(), message.frame.size(), length)) {
      const std::string error = backend_.ReceiveError(handle);
      if (error.empty()) return true;
      open->failed = true;
      LinkMessage failure;
      failure.type = LinkMessageType::ReceiveFailed;
      failure.handle = handle;
      failure.text = error;
      return send_(failure);
    }
    message.frame.resize(length);
    const uint16_t ethertype = FrameEthertype(message.frame.data(), length);
    const bool wanted =
        open->ethertype == 0 ? IsHomePlugEthertype(ethertype) : ethertype == open->ethertype;
    if (!wanted) {
      ++open->counters.framesDropped;
      continue;
    }
    ++open->counters.framesIn;
    open->counters.bytesIn += length;
    if (!send_(message)) return false;
  }
  return true;
}

std::vector<int> LinkService::ReceivingHandles() const {
  std::vector<int> handles;
  for (const auto& [handle, open] : handles_)
    if (!open.failed) handles.push_back(handle);
  return handles;
}

}  // namespace qs
