// Bounds-checked access to a frame's fields as laid out in frame_layout.h. The reader treats a
// field that did not arrive whole as absent; the writer leaves out a field that does not fit.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "protocol/byte_order.h"
#include "protocol/frame_layout.h"
#include "protocol/mac_address.h"

namespace qs {

class FrameReader {
 public:
  FrameReader(const uint8_t* frame, size_t length) : frame_(frame), length_(length) {}

  template <class Field>
  bool Holds(Field field) const {
    return FieldEnd(field) <= length_;
  }
  // Bytes received from `offset` on; 0 when the frame ends before it.
  size_t AvailableFrom(size_t offset) const { return length_ > offset ? length_ - offset : 0; }

  // The byte's value, or `absent` when the frame ends before it.
  int Byte(ByteField field, int absent = -1) const {
    return Holds(field) ? frame_[field.offset] : absent;
  }
  bool ByteIs(ByteField field, uint8_t value) const { return Byte(field) == value; }
  // 16- and 32-bit values read 0 when absent.
  uint16_t Le16(Le16Field field) const { return Holds(field) ? GetLe16(frame_ + field.offset) : 0; }
  uint16_t Be16(Be16Field field) const { return Holds(field) ? GetBe16(frame_ + field.offset) : 0; }
  uint32_t Le32(Le32Field field) const { return Holds(field) ? GetLe32(frame_ + field.offset) : 0; }
  // Pointers to the field's bytes, or nullptr when absent.
  const uint8_t* Mac(MacField field) const {
    return Holds(field) ? frame_ + field.offset : nullptr;
  }
  const uint8_t* Bytes(BytesField field) const {
    return Holds(field) ? frame_ + field.offset : nullptr;
  }

  // A management frame: the ethertype arrived and is 0x887B.
  bool IsManagement() const { return Be16(kEthertypeField) == kMgmtEthertype; }

 private:
  const uint8_t* frame_;
  size_t length_;
};

class FrameWriter {
 public:
  FrameWriter(uint8_t* frame, size_t length) : frame_(frame), length_(length) {}

  template <class Field>
  bool Holds(Field field) const {
    return FieldEnd(field) <= length_;
  }

  void Byte(ByteField field, uint8_t value) {
    if (Holds(field)) frame_[field.offset] = value;
  }
  void Le16(Le16Field field, uint16_t value) {
    if (Holds(field)) PutLe16(frame_ + field.offset, value);
  }
  void Be16(Be16Field field, uint16_t value) {
    if (Holds(field)) PutBe16(frame_ + field.offset, value);
  }
  void Le32(Le32Field field, uint32_t value) {
    if (Holds(field)) PutLe32(frame_ + field.offset, value);
  }
  void Mac(MacField field, const uint8_t* mac) {
    if (Holds(field)) std::memcpy(frame_ + field.offset, mac, kMacLength);
  }
  // Copies field.length bytes from `bytes`.
  void Bytes(BytesField field, const uint8_t* bytes) {
    if (Holds(field) && field.length > 0) std::memcpy(frame_ + field.offset, bytes, field.length);
  }
  // Sets every byte of the field that lies inside the frame, the part of a cut-off field too.
  void Fill(BytesField field, uint8_t value) {
    if (field.offset >= length_) return;
    std::memset(frame_ + field.offset, value, std::min(field.length, length_ - field.offset));
  }

  // Destination, source and the management ethertype.
  void Header(const uint8_t* destination, const uint8_t* source) {
    Mac(kDestinationField, destination);
    Mac(kSourceField, source);
    Be16(kEthertypeField, kMgmtEthertype);
  }
  // The header and the first entry's count, type and length byte; the data follows.
  void SingleEntry(const uint8_t* destination, const uint8_t* source, uint8_t type,
                   uint8_t lengthByte, uint8_t count = 1) {
    Header(destination, source);
    Byte(kEntryCountField, count);
    Byte(kEntryTypeField, type);
    Byte(kEntryLengthField, lengthByte);
  }

 private:
  uint8_t* frame_;
  size_t length_;
};

}  // namespace qs
