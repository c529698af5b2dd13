#include "adapter/link_protocol.h"

#include <cstring>

namespace qs {

namespace {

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
  Reader(const uint8_t* data, size_t size) : data_(data), left_(size) {}
  bool U8(uint8_t& value) {
    if (left_ < 1) return Fail();
    value = *data_;
    Skip(1);
    return true;
  }
  bool U16(uint16_t& value) {
    uint8_t high = 0, low = 0;
    if (!U8(high) || !U8(low)) return false;
    value = static_cast<uint16_t>(high << 8 | low);
    return true;
  }
  bool U32(uint32_t& value) {
    uint16_t high = 0, low = 0;
    if (!U16(high) || !U16(low)) return false;
    value = static_cast<uint32_t>(high) << 16 | low;
    return true;
  }
  bool I32(int32_t& value) {
    uint32_t raw = 0;
    if (!U32(raw)) return false;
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
    if (!U16(size) || left_ < size) return Fail();
    text.assign(reinterpret_cast<const char*>(data_), size);
    Skip(size);
    return true;
  }
  void Rest(std::vector<uint8_t>& out) {
    out.assign(data_, data_ + left_);
    Skip(left_);
  }
  // True when every byte was read and no read failed.
  bool Finished() const { return ok_ && left_ == 0; }

 private:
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
    case LinkMessageType::Frame:
      out.U32(static_cast<uint32_t>(message.handle));
      out.Bytes(message.frame.data(), message.frame.size());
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
    case LinkMessageType::CountersReply: {
      out.U32(static_cast<uint32_t>(message.handle));
      const LinkCounters& c = message.counters;
      for (uint64_t value :
           {c.framesIn, c.bytesIn, c.framesOut, c.bytesOut, c.sendsRefused, c.framesDropped})
        out.U64(value);
      return true;
    }
  }
  return false;
}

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
    case LinkMessageType::Frame:
      if (!in.I32(message.handle)) return false;
      in.Rest(message.frame);
      return true;
    case LinkMessageType::ListReply: {
      uint16_t count = 0;
      if (!in.U16(count) || count > kMaxListedInterfaces) return false;
      message.interfaces.resize(count);
      for (LinkInterface& entry : message.interfaces) {
        uint8_t use = 0, hasMac = 0;
        if (!in.Text(entry.name) || !in.I32(entry.index) || !in.U8(use) || !in.U8(hasMac) ||
            !in.Bytes(entry.mac.data(), entry.mac.size()))
          return false;
        if (use > static_cast<uint8_t>(InterfaceUse::BeyondLimit) || hasMac > 1) return false;
        entry.use = static_cast<InterfaceUse>(use);
        entry.hasMac = hasMac != 0;
      }
      return true;
    }
    case LinkMessageType::Opened:
      return in.I32(message.handle) && in.Bytes(message.mac.data(), message.mac.size());
    case LinkMessageType::Failed: {
      uint8_t error = 0;
      if (!in.U8(error) || error < static_cast<uint8_t>(LinkError::Refused) ||
          error > static_cast<uint8_t>(LinkError::Version))
        return false;
      message.error = static_cast<LinkError>(error);
      return in.Text(message.text);
    }
    case LinkMessageType::ReceiveFailed:
      return in.I32(message.handle) && in.Text(message.text);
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
  std::vector<uint8_t> encoded;
  Writer writer(encoded);
  writer.U32(0);  // the length, filled in below
  writer.U8(static_cast<uint8_t>(message.type));
  if (!EncodeBody(message, writer) || encoded.size() > kMaxLinkMessage) return false;
  const uint32_t size = static_cast<uint32_t>(encoded.size());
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
  message = LinkMessage{};
  message.type = static_cast<LinkMessageType>(type);
  return DecodeBody(in, message) && in.Finished();
}

bool IsLinkRequest(LinkMessageType type) {
  return static_cast<uint8_t>(type) >= static_cast<uint8_t>(LinkMessageType::Hello) &&
         static_cast<uint8_t>(type) <= static_cast<uint8_t>(LinkMessageType::Counters);
}

}  // namespace qs
