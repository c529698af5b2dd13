// The messages between a program and quillstream-link, the helper that alone holds the raw frame
// permission. One message per packet of a SOCK_SEQPACKET socket pair, each led by its own length
// (32 bits) and type (8 bits); numbers are big-endian. The program sends requests and waits for
// each one's reply, except for Send, which carries several frames and is answered only for a frame
// the helper did not send; the helper sends received frames (several per message) and receive
// failures whenever they happen. Decoding checks every length against the packet, so a short, long
// or lying message is refused rather than read past.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "adapter/interface_survey.h"

namespace qs {

// Raised when a message changes in a way the other side cannot read.
constexpr uint16_t kLinkProtocolVersion = 2;
// Every message fits in this many bytes; a sender never builds a longer one.
constexpr size_t kMaxLinkMessage = 65536;
// Interfaces a list reply carries at most.
constexpr size_t kMaxListedInterfaces = 1024;
constexpr size_t kLinkHeaderSize = 5;
// Frames one Send or Frames message carries at most; the message bound holds as well.
constexpr size_t kMaxBatchFrames = 32;
// The helper finds its end of the socket pair at this descriptor; its one argument is the process
// id of the program that started it.
constexpr int kLinkHelperSocket = 3;

enum class LinkMessageType : uint8_t {
  // Requests.
  Hello = 1,        // version
  List = 2,         // -
  Open = 3,         // name
  Close = 4,        // handle
  ReleaseIdle = 5,  // -
  Filter = 6,       // handle, ethertype
  Send = 7,         // frames (each with its handle); no reply unless one is not sent
  Counters = 8,     // handle
  // Replies.
  HelloReply = 64,     // version, permissions
  ListReply = 65,      // interfaces
  Opened = 66,         // handle, mac
  Done = 67,           // -
  Failed = 68,         // error, text
  CountersReply = 69,  // handle, counters
  // Sent by the helper on its own.
  Frames = 96,         // frames (each with its handle)
  ReceiveFailed = 97,  // handle, text
  SendFailed = 98,     // handle, error, text: a frame of a Send that did not go out
};

enum class LinkError : uint8_t {
  Refused = 1,           // the helper does not do that (not a HomePlug frame, unknown interface)
  PermissionDenied = 2,  // the helper lacks the permission for raw frames
  Failed = 3,            // the system call failed
  Malformed = 4,         // the request could not be read
  Version = 5,           // the versions differ
  Busy = 6,              // too many opens and closes in a short time: try again later
};

// Bits of the hello reply's permissions: which capabilities the helper holds. CAP_NET_RAW is the
// only one raw frames need.
constexpr uint8_t kLinkHasNetRaw = 0x01;

struct LinkInterface {
  std::string name;
  int32_t index = 0;
  InterfaceUse use = InterfaceUse::Used;
  bool hasMac = false;
  std::array<uint8_t, 6> mac{};
};

struct LinkCounters {
  uint64_t framesIn = 0, bytesIn = 0, framesOut = 0, bytesOut = 0;
  uint64_t sendsRefused = 0;   // frames refused (not a HomePlug frame, a foreign source, ...)
  uint64_t framesDropped = 0;  // received frames not delivered (another ethertype, another host's)
};

// One frame of a Send or Frames message and the handle it goes out on or came in on.
struct LinkFrame {
  int32_t handle = -1;
  std::vector<uint8_t> bytes;
};

// One message; only the fields of its type are encoded.
struct LinkMessage {
  LinkMessageType type = LinkMessageType::Hello;
  uint16_t version = 0;                   // Hello, HelloReply
  uint8_t permissions = 0;                // HelloReply
  int32_t handle = -1;                    // Close, Filter, Counters, Opened, ReceiveFailed, ...
  uint16_t ethertype = 0;                 // Filter; 0: both HomePlug ethertypes
  std::string text;                       // Open (the name), Failed, ReceiveFailed, SendFailed
  LinkError error = LinkError::Failed;    // Failed, SendFailed
  std::array<uint8_t, 6> mac{};           // Opened
  std::vector<LinkFrame> frames;          // Send, Frames: 1 to kMaxBatchFrames
  std::vector<LinkInterface> interfaces;  // ListReply
  LinkCounters counters;                  // CountersReply
};

// Appends the encoded message to `out`; false (and `out` unchanged) when it would exceed
// kMaxLinkMessage or a field is out of range (a name or text over 65535 bytes, too many
// interfaces, no frame or too many frames).
bool EncodeLinkMessage(const LinkMessage& message, std::vector<uint8_t>& out);

// Reads one whole message; false when the bytes are not exactly one well-formed message of a
// known type.
bool DecodeLinkMessage(const uint8_t* data, size_t size, LinkMessage& message);

// True for the types the program sends.
bool IsLinkRequest(LinkMessageType type);

// Gathers frames for one Send or Frames message within its bounds (kMaxBatchFrames frames,
// kMaxLinkMessage bytes once encoded).
class LinkBatch {
 public:
  // False when the frame does not fit any more (the batch is full); a frame that could never fit
  // is refused the same way.
  bool Add(int32_t handle, const uint8_t* frame, size_t length);
  bool Empty() const { return frames_.empty(); }
  // The frames gathered, leaving the batch empty.
  std::vector<LinkFrame> Take();

 private:
  std::vector<LinkFrame> frames_;
  size_t bytes_ = 0;  // of the frames once encoded
};

bool IsHomePlugEthertype(uint16_t ethertype);
// The ethertype of a frame, 0 when it is too short to have one.
uint16_t FrameEthertype(const uint8_t* frame, size_t length);

// Why a frame may not be sent through the helper whatever its source ("longer than 1514 bytes",
// "shorter than an Ethernet header", "not a HomePlug frame", "a group source address"); nullptr
// when it may. Both sides check it; the helper adds the pinning of the source address.
const char* FrameShapeRefusal(const uint8_t* frame, size_t length);

}  // namespace qs
