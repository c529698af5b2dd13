/*
 * Builds HomePlug AV vendor messages as zero-filled byte vectors and parses received ones back
 * into structs. Each builder gets its frame from VendorFrame, which sizes it and writes the header
 * and OUI, then places its fields relative to the payload offset handed back. The message readers
 * start with ReadAvVendorHeader, which settles the message type and that same offset. FrameWriter
 * silently drops a field that does not fit, so a builder must ask for the full payload length up
 * front. FrameReader reports a missing byte as -1, so presence must be settled before a value is
 * narrowed to unsigned.
 */
#include "protocol/av_frames.h"

#include <algorithm>
#include <cstring>

#include "protocol/frame_io.h"

namespace qs {

namespace {

// A frame for a vendor message with room for `payloadLength` payload bytes, padded to the minimum,
// its header and OUI written; the payload starts at *payload.
std::vector<uint8_t> VendorFrame(const MacAddress& to, const MacAddress& from, uint8_t mmv,
                                 uint16_t mmtype, size_t payloadLength, size_t* payload) {
  *payload = AvPayloadOffset(mmv, mmtype);
  // The zero fill supplies the padding and any field a builder leaves unwritten, such as the
  // fragmentation field of a message sent in one frame. A payload of 0 bytes still gives a frame
  // of the minimum length.
  std::vector<uint8_t> frame(std::max(kAvMinFrameLength, *payload + payloadLength), 0);
  FrameWriter writer(frame.data(), frame.size());
  writer.Mac(kDestinationField, to.data());
  writer.Mac(kSourceField, from.data());
  writer.Be16(kEthertypeField, kAvEthertype);
  writer.Byte(kAvMmvField, mmv);
  writer.Le16(kAvMmtypeField, mmtype);
  // The OUI's position depends on the MMV, because the header's length does. It is written for
  // whatever MMTYPE is passed, so callers must pass vendor types only.
  writer.Bytes(BytesField{AvHeaderEnd(mmv), kAvOuiLength}, kAvVendorOui);
  return frame;
}

// A one-byte form saturates: 300 is written as 255, where a plain cast would wrap it to 44. The
// two-byte form carries the full range unchanged.
void WriteRate(FrameWriter& writer, const AvNetworkInfoForm& form, size_t offset, uint16_t rate) {
  if (form.rateLength == 1)
    writer.Byte(ByteField{offset}, static_cast<uint8_t>(std::min<uint16_t>(rate, 0xFF)));
  else
    writer.Le16(Le16Field{offset}, rate);
}

// An absent rate reads as 0 in both widths; without the explicit 0, the one-byte case would turn
// -1 into 65535.
uint16_t ReadRate(const FrameReader& reader, const AvNetworkInfoForm& form, size_t offset) {
  if (form.rateLength == 1) return static_cast<uint16_t>(reader.Byte(ByteField{offset}, 0));
  return reader.Le16(Le16Field{offset});
}

}  // namespace

std::optional<AvHeader> ReadAvHeader(const uint8_t* frame, size_t length) {
  const FrameReader reader(frame, length);
  // The MMTYPE lies behind the addresses, ethertype and MMV, so its presence covers them all and
  // the MAC pointers below cannot be null.
  if (!reader.Holds(kAvMmtypeField) || reader.Be16(kEthertypeField) != kAvEthertype)
    return std::nullopt;
  AvHeader header;
  header.destination = MacAt(reader.Mac(kDestinationField));
  header.source = MacAt(reader.Mac(kSourceField));
  header.mmv = static_cast<uint8_t>(reader.Byte(kAvMmvField));
  header.mmtype = reader.Le16(kAvMmtypeField);
  header.payloadOffset = AvPayloadOffset(header.mmv, header.mmtype);
  // The offset is known only once MMV and MMTYPE are read, hence this second length check. The
  // fragmentation reads below and the OUI comparison in ReadAvVendorHeader depend on it. A frame
  // ending exactly at the offset passes, with an empty payload.
  if (length < header.payloadOffset) return std::nullopt;
  if (header.mmv != kAvMmv10) {
    const int fragments = reader.Byte(kAvFmiFragmentsField);
    // One byte holds two values: 0x21 gives fragmentsLessOne 2 and fragmentNumber 1, a fragment of
    // a message sent in three.
    header.fragmentsLessOne = static_cast<uint8_t>(fragments >> 4);
    header.fragmentNumber = static_cast<uint8_t>(fragments & 0x0F);
    header.fragmentSequence = static_cast<uint8_t>(reader.Byte(kAvFmiSequenceField));
  }
  return header;
}

std::optional<AvHeader> ReadAvVendorHeader(const uint8_t* frame, size_t length, uint16_t mmtype) {
  std::optional<AvHeader> header = ReadAvHeader(frame, length);
  // The vendor test must come before the OUI comparison: only for a vendor type does the length
  // check in ReadAvHeader include the OUI's bytes, and memcmp has no bounds check of its own.
  if (!header || header->mmtype != mmtype || !IsAvVendorMmtype(mmtype)) return std::nullopt;
  if (std::memcmp(frame + AvHeaderEnd(header->mmv), kAvVendorOui, kAvOuiLength) != 0)
    return std::nullopt;
  return header;
}

std::vector<uint8_t> BuildSoftwareVersionRequest(const MacAddress& to, const MacAddress& from) {
  size_t payload = 0;
  // The request has no payload, so the offset handed back goes unused.
  return VendorFrame(to, from, kAvMmv10, kAvSoftwareVersion | kAvRequest, 0, &payload);
}

std::vector<uint8_t> BuildSoftwareVersionConfirm(const MacAddress& to, const MacAddress& from,
                                                 const AvSoftwareVersion& version) {
  size_t payload = 0;
  std::vector<uint8_t> frame = VendorFrame(to, from, kAvMmv10, kAvSoftwareVersion | kAvConfirm,
                                           kAvVersionConfirmLength, &payload);
  FrameWriter writer(frame.data(), frame.size());
  // The text keeps its terminating zero inside the field.
  const size_t textLength = std::min(version.version.size(), kAvVersionText.length - 1);
  writer.Byte(Within(payload, kAvVersionStatus), version.status);
  writer.Byte(Within(payload, kAvVersionDeviceClass), version.deviceId);
  // The length byte counts the terminator too: "1.2" is declared as 4, an empty text as 1.
  writer.Byte(Within(payload, kAvVersionLength), static_cast<uint8_t>(textLength + 1));
  // Only the characters are copied; the terminator and the rest of the field are already zero from
  // VendorFrame.
  writer.Bytes(Within(payload, BytesField{kAvVersionText.offset, textLength}),
               reinterpret_cast<const uint8_t*>(version.version.data()));
  writer.Le32(Within(payload, kAvVersionChipIdent), version.chipIdent);
  return frame;
}

std::optional<AvSoftwareVersion> ReadSoftwareVersionConfirm(const uint8_t* frame, size_t length) {
  const std::optional<AvHeader> header =
      ReadAvVendorHeader(frame, length, kAvSoftwareVersion | kAvConfirm);
  if (!header) return std::nullopt;
  const FrameReader reader(frame, length);
  const size_t payload = header->payloadOffset;
  // Kept as an int so that an absent byte (-1) stays distinct from a declared length of 255.
  const int declared = reader.Byte(Within(payload, kAvVersionLength));
  if (declared < 0) return std::nullopt;
  // The declared length comes from the sender, so it is capped at the field's width; otherwise the
  // text could run into the fields behind it.
  const BytesField text = Within(
      payload, BytesField{kAvVersionText.offset,
                          std::min<size_t>(static_cast<size_t>(declared), kAvVersionText.length)});
  const uint8_t* bytes = reader.Bytes(text);
  if (bytes == nullptr) return std::nullopt;
  AvSoftwareVersion version;
  version.status = static_cast<uint8_t>(reader.Byte(Within(payload, kAvVersionStatus)));
  version.deviceId = static_cast<uint8_t>(reader.Byte(Within(payload, kAvVersionDeviceClass)));
  const auto* end = static_cast<const uint8_t*>(std::memchr(bytes, 0, text.length));
  // The text ends at its first zero, or at the capped length if there is none. Declared length 4
  // over "1.2" and a zero gives "1.2"; declared length 0 gives an empty text.
  version.version.assign(reinterpret_cast<const char*>(bytes),
                         end != nullptr ? static_cast<size_t>(end - bytes) : text.length);
  version.chipIdent = reader.Le32(Within(payload, kAvVersionChipIdent));
  return version;
}

std::vector<uint8_t> BuildNetworkInfoRequest(const MacAddress& to, const MacAddress& from,
                                             uint8_t mmv) {
  size_t payload = 0;
  return VendorFrame(to, from, mmv, kAvNetworkInfo | kAvRequest, 0, &payload);
}

std::vector<uint8_t> BuildNetworkInfoConfirm(const MacAddress& to, const MacAddress& from,
                                             const std::vector<AvNetworkInfo>& networks,
                                             uint8_t mmv) {
  const AvNetworkInfoForm& form = AvNetworkInfoFormOf(mmv);
  const size_t payload = AvPayloadOffset(mmv, kAvNetworkInfo);
  // The networks and stations that fit in one frame, each network with at least its entry.
  const size_t networkCount =
      std::min({networks.size(), size_t{0xFF},
                (kAvMaxFrameLength - payload - form.firstNetwork) / form.networkSize});
  // Every network's entry is reserved before any station gets space. Stations then take the
  // remainder in network order, so a large early network can leave later ones with none.
  size_t room = kAvMaxFrameLength - payload - form.firstNetwork - networkCount * form.networkSize;
  std::vector<size_t> stationCounts;
  size_t dataLength = form.firstNetwork + networkCount * form.networkSize;
  for (size_t n = 0; n < networkCount; ++n) {
    // The 0xFF cap keeps the count within the single byte that carries it. If 40 bytes were left
    // and a station took 15, two would fit and 10 bytes would pass on to the next network.
    const size_t count =
        std::min({networks[n].stations.size(), size_t{0xFF}, room / form.stationSize});
    stationCounts.push_back(count);
    room -= count * form.stationSize;
    dataLength += count * form.stationSize;
  }

  size_t at = 0;
  std::vector<uint8_t> frame =
      VendorFrame(to, from, mmv, kAvNetworkInfo | kAvConfirm, dataLength, &at);
  FrameWriter writer(frame.data(), frame.size());
  if (mmv != kAvMmv10) {
    // Counts the bytes behind the network count byte: with that byte at offset 4 and 50 bytes of
    // data, it would be 45.
    const size_t behindCount = dataLength - form.networkCount - 1;
    writer.Le16(Within(payload, kAvNetworkInfo11DataLength), static_cast<uint16_t>(behindCount));
  }
  writer.Byte(ByteField{payload + form.networkCount}, static_cast<uint8_t>(networkCount));
  // From here on `at` is a cursor over the entries, no longer the payload offset. Each network is
  // followed directly by its own stations.
  at = payload + form.firstNetwork;
  for (size_t n = 0; n < networkCount; ++n) {
    const AvNetworkInfo& network = networks[n];
    writer.Bytes(Within(at, form.nid), network.nid.data());
    writer.Byte(Within(at, form.snid), network.snid);
    writer.Byte(Within(at, form.tei), network.tei);
    writer.Byte(Within(at, form.role), network.role);
    writer.Mac(Within(at, form.ccoMac), network.ccoMac.data());
    writer.Byte(Within(at, form.ccoTei), network.ccoTei);
    // This must be the reduced count, not stations.size(), or a reader would take the next
    // network's bytes for stations.
    writer.Byte(Within(at, form.stationCount), static_cast<uint8_t>(stationCounts[n]));
    at += form.networkSize;
    for (size_t s = 0; s < stationCounts[n]; ++s) {
      const AvStationInfo& station = network.stations[s];
      writer.Mac(Within(at, form.stationMac), station.mac.data());
      writer.Byte(Within(at, form.stationTei), station.tei);
      writer.Mac(Within(at, form.bridgedAddress), station.bridgedAddress.data());
      WriteRate(writer, form, at + form.txRate, station.txRateMbps);
      WriteRate(writer, form, at + form.rxRate, station.rxRateMbps);
      at += form.stationSize;
    }
  }
  return frame;
}

std::optional<std::vector<AvNetworkInfo>> ReadNetworkInfoConfirm(const uint8_t* frame,
                                                                 size_t length) {
  const std::optional<AvHeader> header =
      ReadAvVendorHeader(frame, length, kAvNetworkInfo | kAvConfirm);
  if (!header) return std::nullopt;
  const AvNetworkInfoForm& form = AvNetworkInfoFormOf(header->mmv);
  const FrameReader reader(frame, length);
  // The two counts alone steer the walk through the entries. A count of 0 yields an empty list,
  // which callers can tell apart from nullopt.
  const int networkCount = reader.Byte(ByteField{header->payloadOffset + form.networkCount});
  if (networkCount < 0) return std::nullopt;
  std::vector<AvNetworkInfo> networks;
  size_t at = header->payloadOffset + form.firstNetwork;
  for (int n = 0; n < networkCount; ++n) {
    // A network or station that did not arrive whole makes the confirm unreadable.
    if (!reader.Holds(ByteField{at + form.networkSize - 1})) return std::nullopt;
    AvNetworkInfo network;
    // The check on the entry's last byte covers all its fields, so this pointer is not null and
    // the station count below is not -1.
    std::memcpy(network.nid.data(), reader.Bytes(Within(at, form.nid)), network.nid.size());
    network.snid = static_cast<uint8_t>(reader.Byte(Within(at, form.snid)));
    network.tei = static_cast<uint8_t>(reader.Byte(Within(at, form.tei)));
    network.role = static_cast<uint8_t>(reader.Byte(Within(at, form.role)));
    network.ccoMac = MacAt(reader.Mac(Within(at, form.ccoMac)));
    network.ccoTei = static_cast<uint8_t>(reader.Byte(Within(at, form.ccoTei)));
    const int stationCount = reader.Byte(Within(at, form.stationCount));
    at += form.networkSize;
    for (int s = 0; s < stationCount; ++s) {
      if (!reader.Holds(ByteField{at + form.stationSize - 1})) return std::nullopt;
      AvStationInfo station;
      station.mac = MacAt(reader.Mac(Within(at, form.stationMac)));
      station.tei = static_cast<uint8_t>(reader.Byte(Within(at, form.stationTei)));
      station.bridgedAddress = MacAt(reader.Mac(Within(at, form.bridgedAddress)));
      station.txRateMbps = ReadRate(reader, form, at + form.txRate);
      station.rxRateMbps = ReadRate(reader, form, at + form.rxRate);
      network.stations.push_back(station);
      at += form.stationSize;
    }
    networks.push_back(std::move(network));
  }
  return networks;
}

// The select value for the DAK, the remote address and the DAK itself keep their defaults, which
// address the local device.
AvSetKey AvLocalSetKey(const AvKey& nmk) {
  AvSetKey key;
  key.nmk = nmk;
  return key;
}

AvSetKey AvRemoteSetKey(const AvKey& nmk, const MacAddress& remote, const AvKey& dak) {
  AvSetKey key;
  key.nmk = nmk;
  // The select value must change together with the remote address and DAK, since it announces that
  // the key travels under that DAK.
  key.peks = kAvPeksDak;
  key.remote = remote;
  key.dak = dak;
  return key;
}

std::vector<uint8_t> BuildSetKeyRequest(const MacAddress& to, const MacAddress& from,
                                        const AvSetKey& key) {
  size_t payload = 0;
  std::vector<uint8_t> frame =
      VendorFrame(to, from, kAvMmv10, kAvSetKey | kAvRequest, kAvSetKeyRequestLength, &payload);
  FrameWriter writer(frame.data(), frame.size());
  writer.Byte(Within(payload, kAvSetKeyEks), key.eks);
  // The writer copies as many bytes as the field is long, so an AvKey must be at least that size.
  writer.Bytes(Within(payload, kAvSetKeyNmk), key.nmk.data());
  writer.Byte(Within(payload, kAvSetKeyPeks), key.peks);
  writer.Mac(Within(payload, kAvSetKeyRemote), key.remote.data());
  writer.Bytes(Within(payload, kAvSetKeyDak), key.dak.data());
  return frame;
}

std::optional<AvSetKey> ReadSetKeyRequest(const uint8_t* frame, size_t length) {
  const std::optional<AvHeader> header = ReadAvVendorHeader(frame, length, kAvSetKey | kAvRequest);
  if (!header) return std::nullopt;
  const FrameReader reader(frame, length);
  const size_t payload = header->payloadOffset;
  // The DAK is the last field, so this one check covers the whole request and both memcpy calls
  // below.
  if (!reader.Holds(Within(payload, kAvSetKeyDak))) return std::nullopt;
  AvSetKey key;
  key.eks = static_cast<uint8_t>(reader.Byte(Within(payload, kAvSetKeyEks)));
  std::memcpy(key.nmk.data(), reader.Bytes(Within(payload, kAvSetKeyNmk)), key.nmk.size());
  key.peks = static_cast<uint8_t>(reader.Byte(Within(payload, kAvSetKeyPeks)));
  key.remote = MacAt(reader.Mac(Within(payload, kAvSetKeyRemote)));
  std::memcpy(key.dak.data(), reader.Bytes(Within(payload, kAvSetKeyDak)), key.dak.size());
  return key;
}

std::vector<uint8_t> BuildSetKeyConfirm(const MacAddress& to, const MacAddress& from,
                                        uint8_t status) {
  size_t payload = 0;
  std::vector<uint8_t> frame =
      VendorFrame(to, from, kAvMmv10, kAvSetKey | kAvConfirm, FieldEnd(kAvSetKeyStatus), &payload);
  FrameWriter(frame.data(), frame.size()).Byte(Within(payload, kAvSetKeyStatus), status);
  return frame;
}

std::optional<uint8_t> ReadSetKeyConfirm(const uint8_t* frame, size_t length) {
  const std::optional<AvHeader> header = ReadAvVendorHeader(frame, length, kAvSetKey | kAvConfirm);
  if (!header) return std::nullopt;
  const int status =
      FrameReader(frame, length).Byte(Within(header->payloadOffset, kAvSetKeyStatus));
  // Any status that arrived is returned, including one reporting failure; nullopt means only that
  // no such confirm could be read.
  if (status < 0) return std::nullopt;
  return static_cast<uint8_t>(status);
}

}  // namespace qs
