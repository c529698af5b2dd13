/*
 * Turns link messages into bytes and back, gathers frames into batches and checks the shape of
 * frames. Encoding goes from EncodeLinkMessage through EncodeBody to a Writer, decoding from
 * DecodeLinkMessage through DecodeBody to a Reader that refuses to pass the end of the packet. The
 * two bodies mirror each other case by case, so a field added, moved or resized in one has to
 * change in the other as well. LinkBatch counts encoded bytes with the same layout, so its
 * constants depend on the Send and Frames case too.
 */
#include "adapter/link_protocol.h"

#include <cstring>
#include <utility>

#include "adapter/adapter_link.h"
#include "protocol/av_frame_layout.h"
#include "protocol/frame_layout.h"

namespace qs {

namespace {

constexpr size_t kEthernetHeader = 14;
// What one frame adds to a Send or Frames message: its handle and its length.
constexpr size_t kFrameOverhead = 6;
// A Send or Frames message without its frames: header and frame count.
constexpr size_t kBatchBase = kLinkHeaderSize + 2;

// Appends big-endian fields to a vector it does not own and which has to outlive it. The wider
// writes are built from the narrower ones, high half first: U16 of 0x1234 appends 0x12, then 0x34.
class Writer {
 public:
  explicit Writer(std::vector<uint8_t>& out) : out_(out) {}
  void U8(uint8_t value) { out_.push_back(value); }
  void U16(uint16_t value) {
    U8(static_cast<uint8_t>(value >> 8));
    U8(static_cast<uint8_t>(value));
  }
  void U32(uint32_t value) {
    U16(static_cast<uint16_t>(value >> 16));
    U16(static_cast<uint16_t>(value));
  }
  void U64(uint64_t value) {
    U32(static_cast<uint32_t>(value >> 32));
    U32(static_cast<uint32_t>(value));
  }
  void Bytes(const uint8_t* data, size_t size) { out_.insert(out_.end(), data, data + size); }
  // False when the text is too long for its 16-bit length.
  bool Text(const std::string& text) {
    if (text.size() > 0xFFFF) return false;
    U16(static_cast<uint16_t>(text.size()));
    Bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    return true;
  }

 private:
  std::vector<uint8_t>& out_;
};

// Reads fields from a bounded buffer; once a read runs past the end every later read fails too.
class Reader {
 public:
  // Keeps only a pointer into the caller's buffer; strings and blocks are copied out, so a decoded
  // message does not depend on that buffer.
  Reader(const uint8_t* data, size_t size) : data_(data), left_(size) {}
  bool U8(uint8_t& value) {
    if (left_ < 1) return Fail();
    value = *data_;
    Skip(1);
    return true;
  }
  bool U16(uint16_t& value) {
    uint8_t high = 0, low = 0;
    // With a single byte left, the high half is read and the low half fails. `value` is then
    // untouched, but the reader is spent.
    if (!U8(high) || !U8(low)) return false;
    value = static_cast<uint16_t>(high << 8 | low);
    return true;
  }
  bool U32(uint32_t& value) {
    uint16_t high = 0, low = 0;
    if (!U16(high) || !U16(low)) return false;
    // Widened before the shift: a uint16_t would be promoted to int, and a high half of 0x8000 or
    // more would not fit there.
    value = static_cast<uint32_t>(high) << 16 | low;
    return true;
  }
  bool I32(int32_t& value) {
    uint32_t raw = 0;
    if (!U32(raw)) return false;
    // Undoes the cast to unsigned in EncodeBody: a handle of -1 travels as 0xFFFFFFFF and comes
    // back as -1.
    value = static_cast<int32_t>(raw);
    return true;
  }
  bool U64(uint64_t& value) {
    uint32_t high = 0, low = 0;
    if (!U32(high) || !U32(low)) return false;
    value = static_cast<uint64_t>(high) << 32 | low;
    return true;
  }
  bool Bytes(uint8_t* out, size_t size) {
    if (left_ < size) return Fail();
    std::memcpy(out, data_, size);
    Skip(size);
    return true;
  }
  bool Text(std::string& text) {
    uint16_t size = 0;
    // The announced size is held against what is left before anything is copied: a text announcing
    // 10 bytes with 4 left fails.
    if (!U16(size) || left_ < size) return Fail();
    text.assign(reinterpret_cast<const char*>(data_), size);
    Skip(size);
    return true;
  }
  bool Block(std::vector<uint8_t>& out) {
    uint16_t size = 0;
    if (!U16(size) || left_ < size) return Fail();
    out.assign(data_, data_ + size);
    Skip(size);
    return true;
  }
  // True when every byte was read and no read failed.
  bool Finished() const { return ok_ && left_ == 0; }

 private:
  // Dropping the remaining bytes is what makes later field reads fail. As `left_` is then 0, just
  // as after a complete read, `ok_` is needed for Finished to tell the two apart.
  bool Fail() {
    ok_ = false;
    left_ = 0;
    return false;
  }
  void Skip(size_t size) {
    data_ += size;
    left_ -= size;
  }
  const uint8_t* data_;
  size_t left_;
  bool ok_ = true;
};

// Writes the fields that follow the header. On false, part of the body may already be in `out`;
// EncodeLinkMessage discards it.
bool EncodeBody(const LinkMessage& message, Writer& out) {
  switch (message.type) {
    case LinkMessageType::Hello:
      out.U16(message.version);
      return true;
    case LinkMessageType::HelloReply:
      out.U16(message.version);
      out.U8(message.permissions);
      return true;
    case LinkMessageType::List:
    case LinkMessageType::ReleaseIdle:
    case LinkMessageType::Done:
      return true;
    case LinkMessageType::Open:
      return out.Text(message.text);
    case LinkMessageType::Close:
    case LinkMessageType::Counters:
      out.U32(static_cast<uint32_t>(message.handle));
      return true;
    case LinkMessageType::Filter:
      out.U32(static_cast<uint32_t>(message.handle));
      out.U16(message.ethertype);
      return true;
    case LinkMessageType::Send:
    case LinkMessageType::Frames:
      if (message.frames.empty() || message.frames.size() > kMaxBatchFrames) return false;
      out.U16(static_cast<uint16_t>(message.frames.size()));
      for (const LinkFrame& frame : message.frames) {
        // Guards only the 16-bit length field. Whether all frames together fit into one message is
        // checked by EncodeLinkMessage once they are written.
        if (frame.bytes.size() > 0xFFFF) return false;
        out.U32(static_cast<uint32_t>(frame.handle));
        out.U16(static_cast<uint16_t>(frame.bytes.size()));
        out.Bytes(frame.bytes.data(), frame.bytes.size());
      }
      return true;
    case LinkMessageType::ListReply:
      if (message.interfaces.size() > kMaxListedInterfaces) return false;
      out.U16(static_cast<uint16_t>(message.interfaces.size()));
      for (const LinkInterface& entry : message.interfaces) {
        if (!out.Text(entry.name)) return false;
        out.U32(static_cast<uint32_t>(entry.index));
        out.U8(static_cast<uint8_t>(entry.use));
        out.U8(entry.hasMac ? 1 : 0);
        out.Bytes(entry.mac.data(), entry.mac.size());
      }
      return true;
    case LinkMessageType::Opened:
      out.U32(static_cast<uint32_t>(message.handle));
      out.Bytes(message.mac.data(), message.mac.size());
      return true;
    case LinkMessageType::Failed:
      out.U8(static_cast<uint8_t>(message.error));
      return out.Text(message.text);
    case LinkMessageType::ReceiveFailed:
      out.U32(static_cast<uint32_t>(message.handle));
      return out.Text(message.text);
    case LinkMessageType::SendFailed:
      out.U32(static_cast<uint32_t>(message.handle));
      out.U8(static_cast<uint8_t>(message.error));
      return out.Text(message.text);
    case LinkMessageType::CountersReply: {
      out.U32(static_cast<uint32_t>(message.handle));
      const LinkCounters& c = message.counters;
      // The order of this list is the wire order, and DecodeBody repeats it. All six values have
      // the same width, so swapping two on one side would decode without an error and give wrong
      // counts.
      for (uint64_t value :
           {c.framesIn, c.bytesIn, c.framesOut, c.bytesOut, c.sendsRefused, c.framesDropped})
        out.U64(value);
      return true;
    }
  }
  return false;
}

// Accepts 1 (Refused) to 6 (Busy) and refuses 0 or 7 before the cast. An error added after Busy
// needs the upper bound moved with it.
bool ReadError(Reader& in, LinkError& error) {
  uint8_t value = 0;
  if (!in.U8(value) || value < static_cast<uint8_t>(LinkError::Refused) ||
      value > static_cast<uint8_t>(LinkError::Busy))
    return false;
  error = static_cast<LinkError>(value);
  return true;
}

// Reads the fields for `message.type`, which may hold any byte from the packet: a number without a
// case ends at the final false. Bytes left over are not noticed here but by Finished in
// DecodeLinkMessage.
bool DecodeBody(Reader& in, LinkMessage& message) {
  switch (message.type) {
    case LinkMessageType::Hello:
      return in.U16(message.version);
    case LinkMessageType::HelloReply:
      return in.U16(message.version) && in.U8(message.permissions);
    case LinkMessageType::List:
    case LinkMessageType::ReleaseIdle:
    case LinkMessageType::Done:
      return true;
    case LinkMessageType::Open:
      return in.Text(message.text);
    case LinkMessageType::Close:
    case LinkMessageType::Counters:
      return in.I32(message.handle);
    case LinkMessageType::Filter:
      return in.I32(message.handle) && in.U16(message.ethertype);
    case LinkMessageType::Send:
    case LinkMessageType::Frames: {
      uint16_t count = 0;
      // The count is checked before the resize, so a false one cannot cause a large allocation.
      // Zero is refused as in EncodeBody, whereas an empty interface list is valid.
      if (!in.U16(count) || count == 0 || count > kMaxBatchFrames) return false;
      message.frames.resize(count);
      for (LinkFrame& frame : message.frames)
        if (!in.I32(frame.handle) || !in.Block(frame.bytes)) return false;
      return true;
    }
    case LinkMessageType::ListReply: {
      uint16_t count = 0;
      if (!in.U16(count) || count > kMaxListedInterfaces) return false;
      message.interfaces.resize(count);
      for (LinkInterface& entry : message.interfaces) {
        uint8_t use = 0, hasMac = 0;
        if (!in.Text(entry.name) || !in.I32(entry.index) || !in.U8(use) || !in.U8(hasMac) ||
            !in.Bytes(entry.mac.data(), entry.mac.size()))
          return false;
        // Both bytes are checked before conversion, so `use` never goes past BeyondLimit and
        // `hasMac` is exactly 0 or 1.
        if (use > static_cast<uint8_t>(InterfaceUse::BeyondLimit) || hasMac > 1) return false;
        entry.use = static_cast<InterfaceUse>(use);
        entry.hasMac = hasMac != 0;
      }
      return true;
    }
    case LinkMessageType::Opened:
      return in.I32(message.handle) && in.Bytes(message.mac.data(), message.mac.size());
    case LinkMessageType::Failed:
      return ReadError(in, message.error) && in.Text(message.text);
    case LinkMessageType::ReceiveFailed:
      return in.I32(message.handle) && in.Text(message.text);
    case LinkMessageType::SendFailed:
      return in.I32(message.handle) && ReadError(in, message.error) && in.Text(message.text);
    case LinkMessageType::CountersReply: {
      LinkCounters& c = message.counters;
      return in.I32(message.handle) && in.U64(c.framesIn) && in.U64(c.bytesIn) &&
             in.U64(c.framesOut) && in.U64(c.bytesOut) && in.U64(c.sendsRefused) &&
             in.U64(c.framesDropped);
    }
  }
  return false;
}

}  // namespace

bool EncodeLinkMessage(const LinkMessage& message, std::vector<uint8_t>& out) {
  // Built apart from `out`, so a failure halfway leaves the caller's bytes as they were.
  std::vector<uint8_t> encoded;
  Writer writer(encoded);
  writer.U32(0);  // the length, filled in below
  writer.U8(static_cast<uint8_t>(message.type));
  if (!EncodeBody(message, writer) || encoded.size() > kMaxLinkMessage) return false;
  const uint32_t size = static_cast<uint32_t>(encoded.size());
  // The length counts the whole message, its own four bytes included. A Hello of version 2 takes 4
  // + 1 + 2 = 7 bytes: 00 00 00 07 01 00 02.
  for (int i = 0; i < 4; ++i) encoded[i] = static_cast<uint8_t>(size >> (24 - 8 * i));
  out.insert(out.end(), encoded.begin(), encoded.end());
  return true;
}

bool DecodeLinkMessage(const uint8_t* data, size_t size, LinkMessage& message) {
  if (data == nullptr || size < kLinkHeaderSize || size > kMaxLinkMessage) return false;
  Reader in(data, size);
  uint32_t length = 0;
  uint8_t type = 0;
  if (!in.U32(length) || length != size || !in.U8(type)) return false;
  // Clears what an earlier use left in the message, since DecodeBody sets only the fields of one
  // type. If the body then fails, the message can be partly filled and is not to be used.
  message = LinkMessage{};
  message.type = static_cast<LinkMessageType>(type);
  return DecodeBody(in, message) && in.Finished();
}

// Relies on the requests being numbered without a gap from Hello (1) to Counters (8), with replies
// starting at 64. DecodeLinkMessage accepts both directions, so this is what tells them apart.
bool IsLinkRequest(LinkMessageType type) {
  return static_cast<uint8_t>(type) >= static_cast<uint8_t>(LinkMessageType::Hello) &&
         static_cast<uint8_t>(type) <= static_cast<uint8_t>(LinkMessageType::Counters);
}

// Refusing changes nothing, so the caller can take the batch and add the same frame again. With
// frames of 1514 bytes the count is the limit: 32 of them encode to 7 + 32 * 1520 = 48647 bytes. A
// single frame over 65536 - 7 - 6 = 65523 bytes does not fit even into an empty batch.
bool LinkBatch::Add(int32_t handle, const uint8_t* frame, size_t length) {
  const size_t bytes = bytes_ + kFrameOverhead + length;
  if (frames_.size() >= kMaxBatchFrames || length > 0xFFFF || kBatchBase + bytes > kMaxLinkMessage)
    return false;
  frames_.push_back(LinkFrame{handle, std::vector<uint8_t>(frame, frame + length)});
  bytes_ = bytes;
  return true;
}

std::vector<LinkFrame> LinkBatch::Take() {
  // The byte count goes back together with the frames; left standing, it would make Add refuse too
  // early in the next batch.
  bytes_ = 0;
  return std::exchange(frames_, {});
}

bool IsHomePlugEthertype(uint16_t ethertype) {
  return ethertype == kMgmtEthertype || ethertype == kAvEthertype;
}

uint16_t FrameEthertype(const uint8_t* frame, size_t length) {
  if (frame == nullptr || length < kEthernetHeader) return 0;
  return static_cast<uint16_t>(frame[kOffsetEthertype] << 8 | frame[kOffsetEthertype + 1]);
}

// The checks build on each other: the ethertype and the source address are read only once the
// frame is known to hold a whole header. The result is a string literal, so nobody frees it, and
// the first text has to follow kMaxFrameLength when that changes.
const char* FrameShapeRefusal(const uint8_t* frame, size_t length) {
  if (length > kMaxFrameLength) return "longer than 1514 bytes";
  if (frame == nullptr || length < kEthernetHeader) return "shorter than an Ethernet header";
  if (!IsHomePlugEthertype(FrameEthertype(frame, length))) return "not a HomePlug frame";
  // The group bit of the source address: multicast and broadcast are never a sender.
  if ((frame[6] & 0x01) != 0) return "a group source address";
  return nullptr;
}

}  // namespace qs
