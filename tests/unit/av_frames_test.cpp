// The HomePlug AV frames: the exact bytes each builder writes (the layouts the public AV tools
// read), what each reader makes of them, and cut-off or odd frames, which a reader refuses without
// reading past their length.
#include "protocol/av_frames.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace qs {
namespace {

using Bytes = std::vector<uint8_t>;

// The three addresses differ in their last octets, so a builder or reader that mixes up host,
// device and remote station fails a comparison.
constexpr MacAddress kHost = {0x02, 0x00, 0x00, 0x00, 0x00, 0x01};
constexpr MacAddress kDevice = {0x00, 0xB0, 0x52, 0x11, 0x22, 0x33};
constexpr MacAddress kRemote = {0x00, 0xB0, 0x52, 0x44, 0x55, 0x66};

// The bytes rise by one, so a shifted or shortened copy shows at the ends: KeyOf(0x10) runs from
// 10 to 1F. That is why the layout cases check just the first and last byte of a key.
AvKey KeyOf(uint8_t first) {
  AvKey key;
  for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<uint8_t>(first + i);
  return key;
}

// The first network has two stations and the second none, so a reader reaches the second only by
// stepping over the station list correctly. The rates lie on both sides of 255, the limit of the
// one-byte form.
std::vector<AvNetworkInfo> TwoNetworks() {
  AvNetworkInfo first;
  first.nid = {1, 2, 3, 4, 5, 6, 7};
  first.snid = 9;
  first.tei = 2;
  first.role = kAvRoleStation;
  first.ccoMac = kRemote;
  first.ccoTei = 1;
  first.stations = {{kRemote, 1, {0x02, 0, 0, 0, 0, 0x0A}, 300, 250},
                    {{0x00, 0xB0, 0x52, 0, 0, 0x77}, 3, {}, 80, 1200}};
  AvNetworkInfo second;
  second.nid = {7, 6, 5, 4, 3, 2, 1};
  second.snid = 4;
  second.tei = 5;
  second.role = kAvRoleCoordinator;
  second.ccoMac = kDevice;
  second.ccoTei = 5;
  return {first, second};
}

struct LayoutCase {
  const char* name;
  Bytes frame;
  size_t length;
  // Offsets count from the start of the frame, so 14 is the first byte after the ethertype.
  std::map<size_t, uint8_t> bytes;  // checked bytes behind the Ethernet header
};

TEST(AvFrames, BuildersWriteTheLayoutsOfTheVendorMessages) {
  AvSoftwareVersion version;
  version.deviceId = 0x20;
  version.version = "MAC-7420-1.2.3";
  version.chipIdent = 0x001CFC00;
  // Short messages are padded to 60 bytes, the smallest Ethernet frame without its checksum. In
  // the version confirm, 14 characters and the zero give the length 15 at offset 22; the text
  // field runs from 23 to 86 and the chip identifier starts at 88, low byte first. In the set key
  // request the NMK fills 21 to 36, PEKS is at 37, the address at 38 to 43 and the DAK at 44 to
  // 59.
  const std::vector<LayoutCase> cases = {
      {"version request: MMV 0, no fragmentation field, OUI behind MMTYPE",
       BuildSoftwareVersionRequest(kDevice, kHost),
       60,
       {{14, 0x00}, {15, 0x00}, {16, 0xA0}, {17, 0x00}, {18, 0xB0}, {19, 0x52}, {20, 0}}},
      {"version confirm: status, class, length with the zero, 64-byte text, then the chip",
       BuildSoftwareVersionConfirm(kHost, kDevice, version),
       96,
       {{15, 0x01},
        {16, 0xA0},
        {20, 0},
        {21, 0x20},
        {22, 15},
        {23, 'M'},
        {36, '3'},
        {37, 0},
        {88, 0x00},
        {89, 0xFC},
        {90, 0x1C},
        {91, 0x00}}},
      {"network information request, AV 1.1: FMI zero, OUI behind it",
       BuildNetworkInfoRequest(kDevice, kHost),
       60,
       {{14, 0x01}, {15, 0x38}, {16, 0xA0}, {17, 0}, {18, 0}, {19, 0x00}, {20, 0xB0}, {21, 0x52}}},
      {"network information request, AV 1.0",
       BuildNetworkInfoRequest(kDevice, kHost, kAvMmv10),
       60,
       {{14, 0x00}, {15, 0x38}, {16, 0xA0}, {17, 0x00}, {18, 0xB0}, {19, 0x52}}},
      {"set key request for the local device: EKS 1, NMK, PEKS 0x0F, no address, no DAK",
       BuildSetKeyRequest(kAvLocalDeviceMac, kHost, AvLocalSetKey(KeyOf(0x10))),
       60,
       {{15, 0x50},
        {16, 0xA0},
        {20, 0x01},
        {21, 0x10},
        {36, 0x1F},
        {37, 0x0F},
        {38, 0},
        {43, 0},
        {44, 0},
        {59, 0}}},
      {"set key request for a remote device: PEKS 0, its address and DAK",
       BuildSetKeyRequest(kAvLocalDeviceMac, kHost,
                          AvRemoteSetKey(KeyOf(0x10), kRemote, KeyOf(0xA0))),
       60,
       {{37, 0x00}, {38, 0x00}, {43, 0x66}, {44, 0xA0}, {59, 0xAF}}},
      {"set key confirm: status behind the OUI",
       BuildSetKeyConfirm(kHost, kDevice, kAvFailure),
       60,
       {{15, 0x51}, {16, 0xA0}, {20, 0x01}, {21, 0}}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    // This has to stop the test on a wrong size, since the checks below index the frame without a
    // bounds check.
    ASSERT_EQ(c.frame.size(), c.length);
    // The ethertype is stored high byte first, unlike the MMTYPE at 15 and 16, whose low byte
    // comes first.
    EXPECT_EQ(c.frame[12], 0x88);
    EXPECT_EQ(c.frame[13], 0xE1);
    for (const auto& [offset, value] : c.bytes) EXPECT_EQ(c.frame[offset], value) << offset;
  }
  // Destination comes before source, the reverse of neither builder argument order nor the wire.
  const Bytes request = BuildSoftwareVersionRequest(kDevice, kHost);
  EXPECT_EQ(Bytes(request.begin(), request.begin() + 12),
            Bytes({0x00, 0xB0, 0x52, 0x11, 0x22, 0x33, 0x02, 0, 0, 0, 0, 0x01}));
}

TEST(AvFrames, NetworkInformationInBothFormsReadsBackItsNetworksAndRates) {
  const std::vector<AvNetworkInfo> networks = TwoNetworks();

  // AV 1.1: 22 header bytes, 6 before the first network, 32 per network, 24 per station.
  const Bytes wide = BuildNetworkInfoConfirm(kHost, kDevice, networks);
  // 22 + 6 + 64 + 48 gives 140 bytes, well above the minimum, so no padding blurs the count.
  ASSERT_EQ(wide.size(), 22u + 6 + 2 * 32 + 2 * 24);
  EXPECT_EQ(wide[22 + 5], 2);               // networks
  // The station count sits at offset 26 of the 32-byte network entry. The stations follow that
  // entry directly, so the first one starts at 22 + 6 + 32 = 60.
  EXPECT_EQ(wide[22 + 6 + 26], 2);          // stations of the first
  EXPECT_EQ(wide[22 + 6 + 32 + 16], 0x2C);  // 300 Mbit/s, little-endian
  EXPECT_EQ(wide[22 + 6 + 32 + 17], 0x01);
  // 140 - 28 gives 112, which fits the single byte compared here. With more than 255 bytes behind
  // the count, this check would no longer hold as written.
  EXPECT_EQ(wide[22 + 2], wide.size() - 28);  // bytes behind the count
  const auto wideRead = ReadNetworkInfoConfirm(wide.data(), wide.size());
  ASSERT_TRUE(wideRead);
  ASSERT_EQ(wideRead->size(), 2u);
  const AvNetworkInfo& first = (*wideRead)[0];
  EXPECT_EQ(first.nid, networks[0].nid);
  EXPECT_EQ(first.snid, 9);
  EXPECT_EQ(first.tei, 2);
  EXPECT_EQ(first.ccoMac, kRemote);
  EXPECT_EQ(first.ccoTei, 1);
  ASSERT_EQ(first.stations.size(), 2u);
  EXPECT_EQ(first.stations[0].mac, kRemote);
  EXPECT_EQ(first.stations[0].bridgedAddress, networks[0].stations[0].bridgedAddress);
  EXPECT_EQ(first.stations[0].txRateMbps, 300);
  EXPECT_EQ(first.stations[0].rxRateMbps, 250);
  EXPECT_EQ(first.stations[1].tei, 3);
  EXPECT_EQ(first.stations[1].rxRateMbps, 1200);
  EXPECT_EQ((*wideRead)[1].role, kAvRoleCoordinator);
  EXPECT_TRUE((*wideRead)[1].stations.empty());

  // AV 1.0: packed, one byte per rate, so rates above 255 Mbit/s read 255.
  const Bytes packed = BuildNetworkInfoConfirm(kHost, kDevice, networks, kAvMmv10);
  // 20 + 1 + 36 + 30 gives 87 bytes: the header is two bytes shorter than in AV 1.1 and one count
  // byte precedes the networks.
  EXPECT_EQ(packed.size(), 20u + 1 + 2 * 18 + 2 * 15);
  const auto packedRead = ReadNetworkInfoConfirm(packed.data(), packed.size());
  ASSERT_TRUE(packedRead);
  ASSERT_EQ(packedRead->size(), 2u);
  // Rates are limited, not truncated: keeping just the low byte would turn 300 into 44.
  EXPECT_EQ((*packedRead)[0].stations[0].txRateMbps, 255);
  EXPECT_EQ((*packedRead)[0].stations[0].rxRateMbps, 250);
  EXPECT_EQ((*packedRead)[0].stations[1].txRateMbps, 80);
  EXPECT_EQ((*packedRead)[0].stations[1].rxRateMbps, 255);
  EXPECT_EQ((*packedRead)[1].ccoMac, kDevice);

  // An empty confirm is padded to 60 bytes, hence the literal length. The temporary frame lives
  // until the end of the statement, and the networks read are used after it is gone.
  const auto none = ReadNetworkInfoConfirm(BuildNetworkInfoConfirm(kHost, kDevice, {}).data(), 60);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

TEST(AvFrames, AConfirmKeepsToOneFrameAndCountsOnlyTheStationsItHolds) {
  AvNetworkInfo crowded;
  // A hundred stations of 24 bytes need 2400 bytes, more than one Ethernet frame carries. The
  // index in the last octet shows later which stations were kept.
  for (int i = 0; i < 100; ++i)
    crowded.stations.push_back({{0x00, 0xB0, 0x52, 0, 0, static_cast<uint8_t>(i)}, 0, {}, 1, 2});
  const Bytes frame = BuildNetworkInfoConfirm(kHost, kDevice, {crowded});
  EXPECT_LE(frame.size(), kAvMaxFrameLength);
  const auto read = ReadNetworkInfoConfirm(frame.data(), frame.size());
  ASSERT_TRUE(read);
  // The room left after the header, the fixed part and one network entry, divided by the station
  // size and rounded down. The declared count must match it, or the reader would refuse the frame.
  EXPECT_EQ((*read)[0].stations.size(), (kAvMaxFrameLength - 22 - 6 - 32) / 24);
  // Stations are kept in order and dropped from the end, so the last one read carries the index
  // count - 1.
  EXPECT_EQ((*read)[0].stations.back().mac[5], (*read)[0].stations.size() - 1);
}

TEST(AvFrames, VersionAndKeysReadBackWhatWasBuilt) {
  AvSoftwareVersion version;
  version.deviceId = 0x20;
  version.version = std::string(70, 'v');  // longer than the field: cut to 63 characters
  version.chipIdent = 0x001D4C0F;
  const Bytes confirm = BuildSoftwareVersionConfirm(kHost, kDevice, version);
  const auto read = ReadSoftwareVersionConfirm(confirm.data(), confirm.size());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->status, kAvSuccess);
  EXPECT_EQ(read->deviceId, 0x20);
  // The field has 64 bytes and the closing zero takes one, which leaves 63 characters.
  EXPECT_EQ(read->version, std::string(63, 'v'));
  EXPECT_EQ(read->chipIdent, 0x001D4C0Fu);

  // The two keys start at different values, so an exchange of NMK and DAK would be noticed.
  const AvSetKey remote = AvRemoteSetKey(KeyOf(0x30), kRemote, KeyOf(0x90));
  const Bytes request = BuildSetKeyRequest(kAvLocalDeviceMac, kHost, remote);
  const auto key = ReadSetKeyRequest(request.data(), request.size());
  ASSERT_TRUE(key);
  EXPECT_EQ(key->eks, kAvEksNmk);
  EXPECT_EQ(key->nmk, remote.nmk);
  EXPECT_EQ(key->peks, kAvPeksDak);
  EXPECT_EQ(key->remote, kRemote);
  EXPECT_EQ(key->dak, remote.dak);

  const Bytes confirmKey = BuildSetKeyConfirm(kHost, kDevice, kAvSuccess);
  // The reader returns an optional; an empty one is unequal to any status, so no separate check is
  // needed.
  EXPECT_EQ(ReadSetKeyConfirm(confirmKey.data(), confirmKey.size()), kAvSuccess);

  const auto header = ReadAvHeader(request.data(), request.size());
  ASSERT_TRUE(header);
  EXPECT_EQ(header->destination, kAvLocalDeviceMac);
  EXPECT_EQ(header->source, kHost);
  // The MMTYPE combines message and mode: a set key request is A050 and its confirm A051. The two
  // helpers take these parts apart.
  EXPECT_EQ(AvMessage(header->mmtype), kAvSetKey);
  EXPECT_EQ(AvMode(header->mmtype), kAvRequest);
  // 14 bytes of Ethernet header, 1 of MMV, 2 of MMTYPE and 3 of OUI.
  EXPECT_EQ(header->payloadOffset, 20u);
}

// The length must not exceed the frame's size, as the iterator would then pass its end.
Bytes Cut(const Bytes& frame, size_t length) {
  return Bytes(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(length));
}
// The frame is taken by value, so the caller's frame stays as built and can serve several cases.
// Each offset must lie inside the frame.
Bytes With(Bytes frame, std::map<size_t, uint8_t> changes) {
  for (const auto& [offset, value] : changes) frame[offset] = value;
  return frame;
}

TEST(AvFrames, ReadersRefuseCutOffAndOddFrames) {
  AvSoftwareVersion version;
  version.version = "1.2.3";
  const Bytes versionConfirm = BuildSoftwareVersionConfirm(kHost, kDevice, version);
  const Bytes wide = BuildNetworkInfoConfirm(kHost, kDevice, TwoNetworks());
  const Bytes packed = BuildNetworkInfoConfirm(kHost, kDevice, TwoNetworks(), kAvMmv10);
  const Bytes setKey = BuildSetKeyRequest(kAvLocalDeviceMac, kHost, AvLocalSetKey(KeyOf(1)));
  const Bytes setKeyConfirm = BuildSetKeyConfirm(kHost, kDevice, kAvSuccess);
  using Reader = std::function<bool(const Bytes&)>;
  // The wrappers reduce readers with different result types to readable or not, so that one table
  // can hold them all.
  const Reader readsVersion = [](const Bytes& f) {
    return ReadSoftwareVersionConfirm(f.data(), f.size()).has_value();
  };
  const Reader readsNetworks = [](const Bytes& f) {
    return ReadNetworkInfoConfirm(f.data(), f.size()).has_value();
  };
  const Reader readsSetKey = [](const Bytes& f) {
    return ReadSetKeyRequest(f.data(), f.size()).has_value();
  };
  const Reader readsSetKeyConfirm = [](const Bytes& f) {
    return ReadSetKeyConfirm(f.data(), f.size()).has_value();
  };
  struct Case {
    const char* name;
    Bytes frame;
    Reader read;
    bool readable;
  };
  // "1.2.3" and its zero take 6 bytes from offset 23 to 28: a cut at 27 breaks the text, while a
  // cut at 29 keeps it whole and loses just the chip identifier, which is tolerated. In the wide
  // form the second network's entry starts at 108, so the cut at 118 falls inside it. In the
  // packed form offset 38 is the first network's station count, and the cut at 59 falls in its
  // second station.
  const std::vector<Case> cases = {
      {"version: the length byte missing", Cut(versionConfirm, 22), readsVersion, false},
      {"version: cut inside the declared text", Cut(versionConfirm, 27), readsVersion, false},
      {"version: the text whole, the chip identifier cut off", Cut(versionConfirm, 29),
       readsVersion, true},
      {"version: a declared length beyond the field reads the field",
       With(versionConfirm, {{22, 200}}), readsVersion, true},
      {"version: another vendor's OUI", With(versionConfirm, {{19, 0x53}}), readsVersion, false},
      {"version: a request is not a confirm", BuildSoftwareVersionRequest(kDevice, kHost),
       readsVersion, false},
      {"version: the 1.0 management ethertype", With(versionConfirm, {{13, 0x7B}}), readsVersion,
       false},
      {"networks 1.1: cut inside the last station", Cut(wide, wide.size() - 1), readsNetworks,
       false},
      {"networks 1.1: cut inside the second network's entry", Cut(wide, 22 + 6 + 32 + 48 + 10),
       readsNetworks, false},
      {"networks 1.1: the count missing", Cut(wide, 27), readsNetworks, false},
      {"networks 1.1: more networks declared than sent", With(wide, {{27, 3}}), readsNetworks,
       false},
      {"networks 1.0: cut inside a station", Cut(packed, 20 + 1 + 18 + 20), readsNetworks, false},
      {"networks 1.0: a station count beyond the frame", With(packed, {{20 + 1 + 17, 200}}),
       readsNetworks, false},
      {"networks: a request is not a confirm", BuildNetworkInfoRequest(kDevice, kHost),
       readsNetworks, false},
      {"set key: the DAK cut short", Cut(setKey, 59), readsSetKey, false},
      {"set key: a confirm is not a request", setKeyConfirm, readsSetKey, false},
      {"set key confirm: the status missing", Cut(setKeyConfirm, 20), readsSetKeyConfirm, false},
      {"set key confirm: the OUI cut off", Cut(setKeyConfirm, 19), readsSetKeyConfirm, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.read(c.frame), c.readable);
  }
  // Index 3 is the case with the declared length 200, so a row inserted before it shifts this
  // lookup. The text still ends at its zero.
  const auto longText = ReadSoftwareVersionConfirm(cases[3].frame.data(), cases[3].frame.size());
  ASSERT_TRUE(longText);
  EXPECT_EQ(longText->version, "1.2.3");
}

TEST(AvFrames, TheHeaderCarriesTheFragmentationFieldFromMmvOneOn) {
  const Bytes frame =
      With(BuildNetworkInfoConfirm(kHost, kDevice, TwoNetworks()), {{17, 0x21}, {18, 0x07}});
  const auto header = ReadAvHeader(frame.data(), frame.size());
  ASSERT_TRUE(header);
  EXPECT_EQ(header->mmv, kAvMmv11);
  // The byte 0x21 holds two numbers: its high half is 2, the fragments less one, and its low half
  // is 1, the fragment number. The next byte, 0x07, is the sequence.
  EXPECT_EQ(header->fragmentsLessOne, 2);
  EXPECT_EQ(header->fragmentNumber, 1);
  EXPECT_EQ(header->fragmentSequence, 7);
  EXPECT_EQ(header->payloadOffset, 22u);

  // The same bytes under MMV 0 are the OUI, and the payload starts two bytes earlier.
  const auto old = ReadAvHeader(With(frame, {{14, 0}}).data(), frame.size());
  // The OUI position now holds 21 07 00, yet the header is read: ReadAvHeader needs the OUI's
  // bytes to be there but does not compare them. The version reader does, as the case with another
  // vendor's OUI shows.
  ASSERT_TRUE(old);
  EXPECT_EQ(old->fragmentsLessOne, 0);
  EXPECT_EQ(old->payloadOffset, 20u);

  // Too short for the header: the MMTYPE, the FMI, a vendor message's OUI.
  for (size_t length : {16u, 18u, 21u}) EXPECT_FALSE(ReadAvHeader(frame.data(), length)) << length;
  // A public message (no OUI) needs only its header.
  const Bytes publicMessage = With(frame, {{16, 0x60}});
  // 14 + 1 + 2 + 2 gives 19 bytes, enough because no OUI follows the fragmentation field.
  EXPECT_TRUE(ReadAvHeader(publicMessage.data(), 19));
}

TEST(AvFrames, NoReaderGoesPastTheLengthOfAnyCut) {
  AvSoftwareVersion version;
  version.version = "v";
  const std::vector<Bytes> frames = {
      BuildSoftwareVersionConfirm(kHost, kDevice, version),
      BuildNetworkInfoConfirm(kHost, kDevice, TwoNetworks()),
      BuildNetworkInfoConfirm(kHost, kDevice, TwoNetworks(), kAvMmv10),
      BuildSetKeyRequest(kAvLocalDeviceMac, kHost, AvLocalSetKey(KeyOf(1))),
      BuildSetKeyConfirm(kHost, kDevice, kAvSuccess),
  };
  for (const Bytes& frame : frames) {
    // The length starts at 0, where the cut's data pointer may be null, so a reader has to check
    // the length before it touches a byte.
    for (size_t length = 0; length < frame.size(); ++length) {
      // Each cut in a buffer of its own size, so an address sanitizer sees any overread.
      const Bytes cut = Cut(frame, length);
      const bool header = ReadAvHeader(cut.data(), cut.size()).has_value();
      // A vendor header takes 20 bytes under MMV 0 and 22 with the fragmentation field. The
      // results of the other readers are not compared, since some cuts are still readable, such as
      // a version confirm that has lost its chip identifier.
      EXPECT_EQ(header, length >= 20 + (frame[14] == 0 ? 0u : 2u)) << length;
      (void)ReadSoftwareVersionConfirm(cut.data(), cut.size());
      (void)ReadNetworkInfoConfirm(cut.data(), cut.size());
      (void)ReadSetKeyRequest(cut.data(), cut.size());
      (void)ReadSetKeyConfirm(cut.data(), cut.size());
    }
  }
}

}  // namespace
}  // namespace qs
