/*
 * Answers the requests of one program over a message channel and forwards received frames to it. A
 * matching hello has to come first, and then a List before any Open, because Open accepts only
 * names from the latest list. Handles refer to interfaces by name, and the address pins are kept
 * per interface rather than per handle. The bool results tell whether the exchange can go on: a
 * refused request is answered and still gives true, while a failed send to the program or a
 * version mismatch gives false.
 */
#include "link/link_service.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace qs {

namespace {

// Room for any frame a capture handle hands over (its snapshot length).
constexpr size_t kDeliveryCapacity = 2048;

// An interface that is down or has no carrier still counts: the question is its kind, not whether
// it can carry frames now.
bool IsPhysicalEthernet(InterfaceUse use) {
  return use == InterfaceUse::Used || use == InterfaceUse::Down || use == InterfaceUse::NoCarrier ||
         use == InterfaceUse::BeyondLimit;
}

bool IsVirtualEthernet(InterfaceUse use) {
  return use == InterfaceUse::Bridge || use == InterfaceUse::Virtual;
}

}  // namespace

// The steady clock does not move when the system time is set, so differences between two values
// stay meaningful.
uint64_t MonotonicMs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

LinkService::LinkService(AdapterBackend& backend, Sender send, LinkServiceSettings settings)
    : backend_(backend), send_(std::move(send)), settings_(std::move(settings)) {}

bool LinkService::HandleRequest(const uint8_t* data, size_t size) {
  LinkMessage request;
  if (!DecodeLinkMessage(data, size, request) || !IsLinkRequest(request.type))
    return Refuse(LinkError::Malformed, "the request could not be read");
  if (request.type == LinkMessageType::Hello) {
    if (request.version != kLinkProtocolVersion) {
      // The refusal is sent so that the program learns the reason, but the result is false whether
      // or not it arrives, because no exchange is possible across versions.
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

// The reply starts as Done, which ReleaseIdle sends unchanged; Counters turns it into its own
// type. The other cases build their own replies.
bool LinkService::Answer(const LinkMessage& request) {
  LinkMessage reply;
  reply.type = LinkMessageType::Done;
  switch (request.type) {
    case LinkMessageType::List:
      return List();
    case LinkMessageType::Open:
      return Open(request.text);
    case LinkMessageType::Send:
      return Send(request.frames);
    case LinkMessageType::Filter:
      return Filter(request.handle, request.ethertype);
    case LinkMessageType::Close:
      return Close(request.handle);
    case LinkMessageType::ReleaseIdle:
      // ReleaseIdle, Open and Close draw on the same budget, so a burst of one can make the others
      // busy.
      if (!budget_.Take(settings_.nowMs()))
        return Refuse(LinkError::Busy, "too many opens and closes; try again in a moment");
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
    // An empty list makes every later Open fail until a List succeeds; handles already open are
    // left alone.
    listed_.clear();
    return Refuse(LinkError::Failed, "cannot list the network interfaces");
  }
  // What was learnt of an interface holds only while it keeps its name and index.
  for (auto it = interfaces_.begin(); it != interfaces_.end();) {
    // Erasing an entry drops its pins as well. A handle opened under that name stays in handles_,
    // but without pins Send refuses its frames and DeliverFrames drops what it receives.
    const bool same = std::any_of(listed_.begin(), listed_.end(), [&](const LinkInterface& entry) {
      return entry.name == it->first && entry.index == it->second.index;
    });
    it = same ? std::next(it) : interfaces_.erase(it);
  }
  if (settings_.listed) {
    // These names pass the test of kind only; the administrator's file is not consulted until
    // Open.
    std::vector<std::string> openable;
    for (const LinkInterface& entry : listed_)
      if (UseRefusal(entry.name, entry.use).empty()) openable.push_back(entry.name);
    settings_.listed(openable);
  }
  LinkMessage reply;
  reply.type = LinkMessageType::ListReply;
  reply.interfaces = listed_;
  return send_(reply);
}

std::string LinkService::UseRefusal(const std::string& name, InterfaceUse use) const {
  if (IsPhysicalEthernet(use)) return {};
  if (settings_.callerIsRoot && IsVirtualEthernet(use)) return {};
  return name + ": not a physical Ethernet interface";
}

// Inspects the interface afresh, because it may have changed since the list was made. If eth0 was
// listed with index 3 and has been replaced by another eth0 with index 7, it is refused until the
// next List. The file of allowed names applies to callers other than root and is read at each
// call, so an edit counts from the next Open.
std::string LinkService::InterfaceRefusal(const std::string& name, int32_t& index) const {
  auto listed = std::find_if(listed_.begin(), listed_.end(),
                             [&](const LinkInterface& entry) { return entry.name == name; });
  if (listed == listed_.end()) return name + ": not among the listed interfaces";
  InterfaceVerdict now;
  if (!settings_.inspect(name, now)) return name + ": no longer there";
  if (now.index != listed->index) return name + ": renamed or replaced since it was listed";
  std::string refusal = UseRefusal(name, now.use);
  if (refusal.empty() && !settings_.callerIsRoot)
    refusal =
        AllowedRefusal(ReadAllowedInterfaces(settings_.allowedFile), settings_.allowedFile, name);
  index = now.index;
  return refusal;
}

bool LinkService::Open(const std::string& name) {
  // The budget is charged before any check, so refused opens use it up too.
  if (!budget_.Take(settings_.nowMs()))
    return Refuse(LinkError::Busy, name + ": too many opens and closes; try again in a moment");
  int32_t index = 0;
  const std::string refusal = InterfaceRefusal(name, index);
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
  // The handle is recorded only once its filter is in place and its MAC is known, so DeliverFrames
  // never reads from a half-prepared one. On failure the erase also removes any entry already held
  // under this number.
  if (!backend_.InstallFilter(handle, filter.data(), filter.size()) ||
      !backend_.QueryMac(handle, reply.mac.data())) {
    backend_.Close(handle);
    handles_.erase(handle);
    return Refuse(LinkError::Failed, backend_.LastError());
  }
  Interface& known = interfaces_[name];
  // Reopening an unchanged interface keeps the addresses heard and used on it; a new index or MAC
  // starts with empty lists.
  if (known.index != index || known.pins.Own() != reply.mac)
    known = Interface{index, AddressPins(reply.mac)};
  handles_[handle] = OpenHandle{name, 0, false, {}};
  return send_(reply);
}

bool LinkService::Close(int handle) {
  if (Find(handle) == nullptr) return Refuse(LinkError::Refused, "no such handle");
  // An unknown handle has been refused by now and costs no budget. A busy answer leaves the handle
  // open, so the program has to ask again.
  if (!budget_.Take(settings_.nowMs()))
    return Refuse(LinkError::Busy, "too many opens and closes; try again in a moment");
  backend_.Close(handle);
  handles_.erase(handle);
  LinkMessage reply;
  reply.type = LinkMessageType::Done;
  return send_(reply);
}

bool LinkService::SendFailed(int handle, LinkError error, std::string text) {
  LinkMessage failure;
  failure.type = LinkMessageType::SendFailed;
  failure.handle = handle;
  failure.error = error;
  failure.text = std::move(text);
  return send_(failure);
}

// Frames that go out get no reply; each one that does not gets its own SendFailed naming its
// handle, and the rest of the batch continues. Of three frames with the second refused, the first
// and third are sent and one message goes back. Only a failure to reach the program stops the loop
// early.
bool LinkService::Send(const std::vector<LinkFrame>& frames) {
  for (const LinkFrame& frame : frames) {
    OpenHandle* open = Find(frame.handle);
    if (open == nullptr) {
      if (!SendFailed(frame.handle, LinkError::Refused, "no such handle")) return false;
      continue;
    }
    AddressPins* pins = PinsOf(*open);
    const char* refusal = pins == nullptr
                              ? "no longer listed as it was opened"
                              : pins->SendRefusal(frame.bytes.data(), frame.bytes.size());
    if (refusal != nullptr) {
      // Counts refusals by the pins or for want of them; frames the backend fails to send are not
      // included.
      ++open->counters.sendsRefused;
      if (!SendFailed(frame.handle, LinkError::Refused, open->name + ": " + refusal)) return false;
      continue;
    }
    if (!backend_.Send(frame.handle, frame.bytes.data(), frame.bytes.size())) {
      if (!SendFailed(frame.handle, LinkError::Failed, backend_.LastError())) return false;
      continue;
    }
    ++open->counters.framesOut;
    open->counters.bytesOut += frame.bytes.size();
  }
  return true;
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
  // Stored only after the new filter is installed, so after a failure DeliverFrames goes on
  // checking against the previous ethertype.
  open->ethertype = ethertype;
  LinkMessage reply;
  reply.type = LinkMessageType::Done;
  return send_(reply);
}

LinkService::OpenHandle* LinkService::Find(int handle) {
  auto found = handles_.find(handle);
  return found != handles_.end() ? &found->second : nullptr;
}

// Looked up by name at each use instead of being kept in the handle, because List may erase the
// entry and Open may replace its pins.
AddressPins* LinkService::PinsOf(const OpenHandle& open) {
  auto found = interfaces_.find(open.name);
  return found != interfaces_.end() ? &found->second.pins : nullptr;
}

// Takes up to `limit` frames from each handle in turn, so one busy capture cannot hold up the
// others; dropped frames count towards the limit too. Frames of several handles share a batch,
// which goes out when it is full, before a failure notice and at the end.
bool LinkService::DeliverFrames(const std::vector<int>& handles, size_t limit) {
  LinkMessage message;
  message.type = LinkMessageType::Frames;
  LinkBatch batch;
  auto flush = [&] {
    if (batch.Empty()) return true;
    message.frames = batch.Take();
    return send_(message);
  };
  std::vector<uint8_t> frame(kDeliveryCapacity);
  for (int handle : handles) {
    OpenHandle* open = Find(handle);
    if (open == nullptr || open->failed) continue;
    AddressPins* pins = PinsOf(*open);
    for (size_t i = 0; i < limit; ++i) {
      size_t length = 0;
      if (!backend_.Receive(handle, frame.data(), frame.size(), length)) {
        // No frame and no error text means nothing is waiting. An error marks the handle failed,
        // which also takes it out of ReceivingHandles, so the main loop stops polling it and the
        // failure is reported once.
        const std::string error = backend_.ReceiveError(handle);
        if (error.empty()) break;
        open->failed = true;
        LinkMessage failure;
        failure.type = LinkMessageType::ReceiveFailed;
        failure.handle = handle;
        failure.text = error;
        // The frames received before the failure go first.
        if (!flush() || !send_(failure)) return false;
        break;
      }
      // Frames queued before a filter change can still arrive after it, so the ethertype is
      // checked here again.
      const uint16_t ethertype = FrameEthertype(frame.data(), length);
      const bool wanted =
          open->ethertype == 0 ? IsHomePlugEthertype(ethertype) : ethertype == open->ethertype;
      // Deliver has to come last: it notes the source as heard, which an unwanted frame must not
      // bring about.
      if (!wanted || pins == nullptr || !pins->Deliver(frame.data(), length)) {
        ++open->counters.framesDropped;
        continue;
      }
      ++open->counters.framesIn;
      open->counters.bytesIn += length;
      // A false result means the batch had no room for the frame; it is sent off and the same
      // frame starts the next one.
      if (!batch.Add(handle, frame.data(), length)) {
        if (!flush()) return false;
        batch.Add(handle, frame.data(), length);
      }
    }
  }
  return flush();
}

std::vector<int> LinkService::ReceivingHandles() const {
  std::vector<int> handles;
  for (const auto& [handle, open] : handles_)
    if (!open.failed) handles.push_back(handle);
  return handles;
}

}  // namespace qs
