/*
 * Serves the adapter interface by passing its requests to a separate helper process over a socket.
 * A request goes through Ask and Exchange, which send it and read until its reply comes; frames
 * and failure notices that arrive in between are sorted into the per-handle state by Take.
 * Outgoing frames are gathered in sending_ and leave with Flush, which runs before each request
 * and each receive. When the conversation breaks down, Stop ends the helper, and the next
 * Enumerate or Open starts a new one through Start.
 */
#include "adapter/link_backend.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iterator>
#include <optional>

namespace qs {

namespace {

// How long a request may wait for its reply before the helper counts as hung.
constexpr int kReplyTimeoutMs = 5000;
// Frames queued per handle at most; a reader that falls further behind loses the newest.
constexpr size_t kMaxQueuedFrames = 4096;

// Wider than Used: a bridge, a virtual interface or one that is down passes too, so a user can
// name an interface that the automatic choice leaves out.
bool IsEthernetType(InterfaceUse use) {
  return use != InterfaceUse::Loopback && use != InterfaceUse::Wireless &&
         use != InterfaceUse::NotEthernet;
}

bool SameProgram(const FilterInstruction* program, size_t count, const FilterInstruction* shape,
                 size_t shapeCount) {
  if (program == nullptr || count != shapeCount) return false;
  for (size_t i = 0; i < count; ++i)
    if (program[i].code != shape[i].code || program[i].jt != shape[i].jt ||
        program[i].jf != shape[i].jf || program[i].k != shape[i].k)
      return false;
  return true;
}

// The ethertype the helper is to filter for: the one a filter of kManagementFrameFilter's shape
// passes, or 0 for kHomePlugFrameFilter (both HomePlug ethertypes); nullopt for any other program.
std::optional<uint16_t> FilteredEthertype(const FilterInstruction* program, size_t count) {
  // Here 0 stands for both ethertypes, which is why a single-ethertype filter with the constant 0
  // is refused below.
  if (SameProgram(program, count, kHomePlugFrameFilter, std::size(kHomePlugFrameFilter))) return 0;
  const FilterInstruction* shape = kManagementFrameFilter;
  if (program == nullptr || count != 4) return std::nullopt;
  // Jump fields are not compared for these three, as a load and a return do not use them.
  for (size_t i : {0, 2, 3})
    if (program[i].code != shape[i].code || program[i].k != shape[i].k) return std::nullopt;
  if (program[1].code != shape[1].code || program[1].jt != 0 || program[1].jf != 1 ||
      program[1].k == 0 || program[1].k > 0xFFFF)
    return std::nullopt;
  // The constant of the comparison is the only part that may vary: the shape with 0x88E1 in it
  // gives 0x88E1. The check above keeps it within 16 bits, so the cast loses nothing.
  return static_cast<uint16_t>(program[1].k);
}

}  // namespace

// Only stores its arguments; the helper is started by the first Enumerate or Open. The buffer has
// one byte more than the largest message, so a longer one is not cut to exactly the permitted
// size.
LinkBackend::LinkBackend(std::vector<std::string> interfaces, std::filesystem::path helper)
    : requested_(std::move(interfaces)), helper_(std::move(helper)), buffer_(kMaxLinkMessage + 1) {}

LinkBackend::~LinkBackend() {
  // Gathered frames have to leave while the helper is still there.
  Flush();
  StopLinkHelper(process_);
}

bool LinkBackend::Start() {
  if (process_.socket >= 0) return true;
  // Handles outlive Stop so that their errors can be read, but their numbers mean nothing to a new
  // helper, so they go here.
  handles_.clear();
  if (helper_.empty()) {
    lastError_ = "quillstream-link is not installed; looked for";
    for (const std::filesystem::path& candidate : LinkHelperCandidates())
      lastError_ += " " + candidate.string();
    return false;
  }
  const int error = StartLinkHelper(helper_, process_);
  if (error != 0) {
    lastError_ = "cannot start " + helper_.string() + ": " + std::strerror(error);
    // Setting accessProblem_ is what makes Enumerate return true with an empty list instead of
    // failing.
    if (error == EACCES) accessProblem_ = LinkGroupAdvice();
    return false;
  }
  LinkMessage hello;
  hello.type = LinkMessageType::Hello;
  hello.version = kLinkProtocolVersion;
  LinkMessage reply;
  if (!Ask(hello, reply)) {
    // Ask also fails on a refusal, which leaves the helper running, so it is stopped here.
    Stop(lastError_);
    return false;
  }
  if (reply.type != LinkMessageType::HelloReply || reply.version != kLinkProtocolVersion) {
    Stop(helper_.string() + " speaks another version");
    return false;
  }
  permissions_ = reply.permissions;
  return true;
}

// Ends the helper but keeps the handles and their queued frames, giving each handle the reason as
// its receive error. Callers look at process_.socket afterwards, so it has to be below 0 once
// StopLinkHelper returns.
void LinkBackend::Stop(const std::string& why) {
  StopLinkHelper(process_);
  // The result is dropped on purpose: the gathered frames carry handle numbers of the helper that
  // has just ended.
  sending_.Take();
  for (auto& [handle, open] : handles_) open.receiveError = why;
  lastError_ = why;
}

// Returns 1 with a message, 0 when none came in time, and -1 when the helper is gone or was
// stopped here. Each recv is decoded as one whole message, so the socket has to keep message
// boundaries.
int LinkBackend::ReadMessage(int timeoutMs, LinkMessage& message) {
  if (process_.socket < 0) return -1;
  // Without a wait the socket is read at once: one system call when nothing is there.
  if (timeoutMs > 0) {
    pollfd waiting{process_.socket, POLLIN, 0};
    int ready = 0;
    do {
      ready = poll(&waiting, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready == 0) return 0;
  }
  ssize_t got = -1;
  do {
    // Waiting is left to poll above; this call returns at once even if nothing is there after all.
    got = recv(process_.socket, buffer_.data(), buffer_.size(), MSG_DONTWAIT);
  } while (got < 0 && errno == EINTR);
  if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
  // A result of 0 means that the other end has closed the socket.
  if (got <= 0) {
    Stop("quillstream-link ended");
    return -1;
  }
  if (!DecodeLinkMessage(buffer_.data(), static_cast<size_t>(got), message)) {
    Stop("quillstream-link sent a message that could not be read");
    return -1;
  }
  return 1;
}

// Returns true for messages that come unasked and are dealt with here, false for one that must be
// a reply. Exchange relies on this to tell them apart.
bool LinkBackend::Take(LinkMessage& message) {
  switch (message.type) {
    case LinkMessageType::Frames:
      for (LinkFrame& frame : message.frames) {
        Handle* open = Find(frame.handle);
        // Frames for a handle that is no longer known are dropped, as are those beyond 4096 in its
        // queue.
        if (open != nullptr && open->frames.size() < kMaxQueuedFrames)
          open->frames.push_back(std::move(frame.bytes));
      }
      return true;
    case LinkMessageType::ReceiveFailed:
      if (Handle* open = Find(message.handle)) open->receiveError = message.text;
      return true;
    case LinkMessageType::SendFailed:
      // Kept only as the general error: Send returned long before, so this can no longer fail the
      // call it belongs to.
      lastError_ = message.text;
      return true;
    default:
      return false;
  }
}

void LinkBackend::ReadWaiting() {
  LinkMessage message;
  // Nothing but frames and failures comes unasked; anything else is dropped.
  while (ReadMessage(0, message) == 1) Take(message);
}

bool LinkBackend::Write(const LinkMessage& message) {
  encoded_.clear();
  if (!EncodeLinkMessage(message, encoded_)) {
    lastError_ = "a request too long for quillstream-link";
    return false;
  }
  ssize_t sent = -1;
  do {
    // Without MSG_NOSIGNAL, writing to a helper that has ended would raise SIGPIPE, which by
    // default ends the whole program.
    sent = send(process_.socket, encoded_.data(), encoded_.size(), MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  // A partly sent message counts as a failure too. A message that cannot be encoded, by contrast,
  // leaves the helper running.
  if (sent != static_cast<ssize_t>(encoded_.size())) {
    Stop("quillstream-link ended");
    return false;
  }
  return true;
}

void LinkBackend::Flush() {
  if (sending_.Empty() || process_.socket < 0) return;
  LinkMessage request;
  request.type = LinkMessageType::Send;
  // Taking the frames empties the batch before the write, so a failed write does not leave them to
  // be sent again.
  request.frames = sending_.Take();
  Write(request);
}

// Sends one request and waits for its reply. Replies are not matched by number: the first message
// that Take does not consume is the answer, so only one request may be under way at a time.
bool LinkBackend::Exchange(const LinkMessage& request, LinkMessage& reply) {
  if (process_.socket < 0) return false;
  // The frames gathered so far go before the request, in the order the program gave them.
  Flush();
  // Flush may have stopped the helper, so the socket is checked again.
  if (process_.socket < 0 || !Write(request)) return false;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kReplyTimeoutMs);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // The limit covers the whole exchange, and arriving frames do not extend it: after 1200 ms
    // spent on them, 3800 ms remain. Once it has passed, the wait is 0 and only what is already
    // there is read.
    const int got = ReadMessage(std::max<int>(0, static_cast<int>(left.count())), reply);
    if (got < 0) return false;
    if (got == 0) {
      // The helper cannot be kept after this: a late reply would be taken for the answer to the
      // next request.
      Stop("quillstream-link does not answer");
      return false;
    }
    if (!Take(reply)) return true;
  }
}

// A Failed reply is an ordinary refusal: its text is recorded and the helper stays in use.
bool LinkBackend::Ask(const LinkMessage& request, LinkMessage& reply) {
  if (!Exchange(request, reply)) return false;
  if (reply.type != LinkMessageType::Failed) return true;
  lastError_ = reply.text;
  if (reply.error == LinkError::PermissionDenied) accessProblem_ = reply.text;
  return false;
}

LinkBackend::Handle* LinkBackend::Find(int handle) {
  auto found = handles_.find(handle);
  return found != handles_.end() ? &found->second : nullptr;
}

bool LinkBackend::Enumerate(std::vector<std::string>& names) {
  // Cleared before Start, which may set it again.
  accessProblem_.clear();
  names.clear();
  // Not allowed to run the helper: no adapter, and AccessProblem says why.
  if (!Start()) return !accessProblem_.empty();
  LinkMessage request;
  request.type = LinkMessageType::List;
  LinkMessage reply;
  if (!Ask(request, reply)) return false;
  if (reply.type != LinkMessageType::ListReply) {
    Stop("quillstream-link answered a list with something else");
    return false;
  }
  if (requested_.empty()) {
    for (const LinkInterface& entry : reply.interfaces)
      if (entry.use == InterfaceUse::Used) names.push_back(entry.name);
    return true;
  }
  for (const std::string& name : requested_) {
    // A name given twice is listed once, and the order of the request is kept: eth1, eth0, eth1
    // gives eth1, eth0. A name that does not fit sets the last error but does not fail the
    // enumeration.
    if (std::find(names.begin(), names.end(), name) != names.end()) continue;
    auto listed = std::find_if(reply.interfaces.begin(), reply.interfaces.end(),
                               [&](const LinkInterface& entry) { return entry.name == name; });
    if (listed != reply.interfaces.end() && IsEthernetType(listed->use))
      names.push_back(name);
    else
      lastError_ = name + ": no such Ethernet interface";
  }
  return true;
}

int LinkBackend::Open(const std::string& name) {
  if (!Start()) return -1;
  LinkMessage request;
  request.type = LinkMessageType::Open;
  request.text = name;
  LinkMessage reply;
  if (!Ask(request, reply)) return -1;
  if (reply.type != LinkMessageType::Opened || reply.handle < 0) {
    Stop("quillstream-link answered an open with something else");
    return -1;
  }
  Handle& open = handles_[reply.handle];
  // A handle number may be used again, so the queue and error of its earlier use are cleared.
  open = Handle{};
  open.name = name;
  open.mac = reply.mac;
  return reply.handle;
}

void LinkBackend::Close(int handle) {
  if (Find(handle) == nullptr) return;
  // Erased before the request, so frames that arrive while waiting for the reply find no handle
  // and are dropped.
  handles_.erase(handle);
  LinkMessage request;
  request.type = LinkMessageType::Close;
  request.handle = handle;
  LinkMessage reply;
  Ask(request, reply);
}

void LinkBackend::ReleaseIdle() {
  // A helper is not started just to release what it does not hold.
  if (process_.socket < 0) return;
  LinkMessage request;
  request.type = LinkMessageType::ReleaseIdle;
  LinkMessage reply;
  Ask(request, reply);
}

bool LinkBackend::QueryMac(int handle, uint8_t mac[6]) {
  const Handle* open = Find(handle);
  if (open == nullptr) return false;
  // The address came with the reply to Open, so no request is needed.
  std::memcpy(mac, open->mac.data(), 6);
  return true;
}

bool LinkBackend::InstallFilter(int handle, const FilterInstruction* program, size_t count) {
  if (Find(handle) == nullptr) return false;
  LinkMessage request;
  request.type = LinkMessageType::Filter;
  request.handle = handle;
  const std::optional<uint16_t> ethertype = FilteredEthertype(program, count);
  // Refused before anything is sent, so the helper's filter stays as it was.
  if (!ethertype) {
    lastError_ = "quillstream-link installs only a filter for one or both HomePlug ethertypes";
    return false;
  }
  request.ethertype = *ethertype;
  LinkMessage reply;
  return Ask(request, reply);
}

bool LinkBackend::SetPromiscuous(int handle, bool) {
  // The helper opens every interface promiscuous; closing it for real ends that.
  return Find(handle) != nullptr;
}

// True means that the frame was accepted into the batch, not that it was sent. It leaves with the
// next Flush, and a later failure shows up only in LastError.
bool LinkBackend::Send(int handle, const uint8_t* frame, size_t length) {
  if (Find(handle) == nullptr || process_.socket < 0) return false;
  if (const char* refusal = FrameShapeRefusal(frame, length)) {
    lastError_ = Find(handle)->name + ": " + refusal;
    return false;
  }
  // A refused Add is taken as a full batch: flushing empties it, and the frame then starts the
  // next one.
  if (!sending_.Add(handle, frame, length)) {
    Flush();
    if (process_.socket < 0) return false;
    sending_.Add(handle, frame, length);
  }
  return true;
}

bool LinkBackend::Receive(int handle, uint8_t* frame, size_t capacity, size_t& length) {
  if (Find(handle) == nullptr) return false;
  // Sends what is gathered first, so a caller polling for an answer does not wait on a question
  // still held here.
  Flush();
  // Frames already here go first; the socket is read only when this handle has none.
  if (Handle* queued = Find(handle); queued != nullptr && queued->frames.empty()) ReadWaiting();
  Handle* open = Find(handle);
  if (open == nullptr || open->frames.empty()) return false;
  const std::vector<uint8_t>& next = open->frames.front();
  // A frame longer than the capacity is cut, and the rest is lost when it leaves the queue.
  length = std::min(capacity, next.size());
  std::memcpy(frame, next.data(), length);
  open->frames.pop_front();
  return true;
}

std::string LinkBackend::ReceiveError(int handle) const {
  auto found = handles_.find(handle);
  // Queued frames hide the error until they have been read, so frames received before a failure
  // are still delivered. The error then stays until the handle is opened again or a new helper
  // starts.
  if (found == handles_.end() || !found->second.frames.empty()) return {};
  return found->second.receiveError;
}

bool LinkBackend::HelperCounters(int handle, LinkCounters& counters) {
  if (Find(handle) == nullptr) return false;
  LinkMessage request;
  request.type = LinkMessageType::Counters;
  request.handle = handle;
  LinkMessage reply;
  // `counters` is left unchanged unless a reply of the right type came.
  if (!Ask(request, reply) || reply.type != LinkMessageType::CountersReply) return false;
  counters = reply.counters;
  return true;
}

}  // namespace qs
