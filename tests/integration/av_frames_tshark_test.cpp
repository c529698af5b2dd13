// Every HomePlug AV frame the program and the simulator build, written to a capture file and
// decoded by tshark, an independent reading of the layouts: each frame must decode as HomePlug AV
// with the message it is, without a malformed mark or an error-level expert note, and the fields
// read back as built. A cut-off frame in the same file shows that tshark marks what is wrong.
#include <gtest/gtest.h>
#include <pcap/pcap.h>

#include <cctype>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "crypto/av_keys.h"
#include "protocol/av_frames.h"
#include "protocol/hex_text.h"
#include "tests/support/e2e_harness.h"

namespace qs {
namespace {

namespace fs = std::filesystem;
using Frame = std::vector<uint8_t>;

// Builds AV requests and confirms from fixed sample values, writes them all to one capture and
// runs tshark over it a single time. WriteCapture keeps the order, tshark prints one line per
// frame, and Rows cuts the lines into cells, so row i describes frame i. The test leans on that
// order: it walks the table and the rows together, picks single rows by index and takes the last
// row for the cut-off frame. Without tshark on the path it is skipped.
constexpr MacAddress kHost = {0x02, 0x00, 0x00, 0x00, 0x00, 0x01};
constexpr MacAddress kDevice = {0x00, 0xB0, 0x52, 0x10, 0x20, 0x30};
constexpr MacAddress kRemote = {0x00, 0xB0, 0x52, 0x10, 0x20, 0x31};
constexpr const char* kErrorSeverity = "8388608";  // PI_ERROR in tshark's expert fields

// An ASSERT in here leaves just this function, not the test that called it; the checks on tshark's
// exit code and row count come after it.
void WriteCapture(const fs::path& file, const std::vector<Frame>& frames) {
  pcap_t* dead = pcap_open_dead(DLT_EN10MB, 65535);
  ASSERT_NE(dead, nullptr);
  pcap_dumper_t* dumper = pcap_dump_open(dead, file.c_str());
  ASSERT_NE(dumper, nullptr) << pcap_geterr(dead);
  for (const Frame& frame : frames) {
    pcap_pkthdr header{};
    // Equal lengths say that the capture itself cut nothing off. The shortened control frame
    // therefore counts as a packet that was this short on the wire, which tshark marks as
    // malformed.
    header.caplen = header.len = static_cast<bpf_u_int32>(frame.size());
    pcap_dump(reinterpret_cast<u_char*>(dumper), &header, frame.data());
  }
  pcap_dump_close(dumper);
  pcap_close(dead);
}

std::vector<std::vector<std::string>> Rows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> cells;
    std::istringstream fields(line);
    for (std::string cell; std::getline(fields, cell, '|');) cells.push_back(cell);
    // getline yields no cell for an empty last field, so a|b| gives two cells, not three. Filling
    // up to eight, the number of -e fields in the tshark call, keeps row[7] readable; the two
    // numbers must change together.
    cells.resize(8);
    rows.push_back(cells);
  }
  return rows;
}

TEST(AvFramesTshark, EveryFrameWeBuildDecodesAsHomePlugAvWithoutAMark) {
  if (!test::OnPath("tshark")) GTEST_SKIP() << "SKIPPED: tshark is not installed";
  AvSoftwareVersion version;
  version.deviceId = 0x20;
  version.version = "MAC-7420-1.1.0.844-04-20121029-CS";
  version.chipIdent = 0x001CFC00;
  AvNetworkInfo network;
  network.nid = NetworkIdOf(NetworkMembershipKeyOf("HomePlugAV"));
  network.snid = 3;
  network.tei = 2;
  network.ccoMac = kRemote;
  network.ccoTei = 1;
  // The last two numbers of a station are its TX and RX rates. 420 is more than one byte can hold
  // and 90 is not, so the TX rates read back as 255 and 90 from the AV 1.0 form, and as 420 and 90
  // from the 1.1 form.
  network.stations = {{kRemote, 1, kHost, 420, 380}, {kDevice, 3, {}, 90, 75}};
  const AvKey nmk = NetworkMembershipKeyOf("Quillstream Home");
  const AvKey dak = DeviceAccessKeyOf("ABCD-EFGH-IJKL-MNOP");

  struct Built {
    const char* name;
    Frame frame;
    const char* mmtype;
  };
  // Rows 1, 4, 5 and 8 are checked by index below, so a new frame belongs at the end of this list.
  // mmtype is the text tshark prints for the message type.
  const std::vector<Built> built = {
      {"version request", BuildSoftwareVersionRequest(kAvLocalDeviceMac, kHost), "0xa000"},
      {"version confirm", BuildSoftwareVersionConfirm(kHost, kDevice, version), "0xa001"},
      {"network information request 1.1", BuildNetworkInfoRequest(kDevice, kHost), "0xa038"},
      {"network information request 1.0", BuildNetworkInfoRequest(kDevice, kHost, kAvMmv10),
       "0xa038"},
      {"network information confirm 1.1", BuildNetworkInfoConfirm(kHost, kDevice, {network}),
       "0xa039"},
      {"network information confirm 1.0",
       BuildNetworkInfoConfirm(kHost, kDevice, {network}, kAvMmv10), "0xa039"},
      {"network information confirm, no network", BuildNetworkInfoConfirm(kHost, kDevice, {}),
       "0xa039"},
      {"set key request, local", BuildSetKeyRequest(kAvLocalDeviceMac, kHost, AvLocalSetKey(nmk)),
       "0xa050"},
      {"set key request, remote",
       BuildSetKeyRequest(kAvLocalDeviceMac, kHost, AvRemoteSetKey(nmk, kRemote, dak)), "0xa050"},
      {"set key confirm", BuildSetKeyConfirm(kHost, kDevice, kAvSuccess), "0xa051"},
  };
  std::vector<Frame> frames;
  for (const Built& b : built) frames.push_back(b.frame);
  // The control: a version confirm cut inside its version text.
  frames.push_back(Frame(built[1].frame.begin(), built[1].frame.begin() + 40));

  const fs::path folder = test::ScratchFolder("quillstream-av-tshark-");
  ASSERT_FALSE(folder.empty());
  const fs::path file = folder / "av.pcap";
  WriteCapture(file, frames);
  // With occurrence=a and a comma as aggregator, a field that occurs once per station comes out as
  // one cell, such as 420,90. The order of the -e options fixes the cell numbers used below.
  const test::Outcome run = test::RunCollecting({"tshark",
                                                 "-r",
                                                 file.string(),
                                                 "-T",
                                                 "fields",
                                                 "-E",
                                                 "separator=|",
                                                 "-E",
                                                 "occurrence=a",
                                                 "-E",
                                                 "aggregator=,",
                                                 "-e",
                                                 "frame.protocols",
                                                 "-e",
                                                 "_ws.malformed",
                                                 "-e",
                                                 "_ws.expert.severity",
                                                 "-e",
                                                 "homeplug_av.mmhdr.mmtype.qualcomm",
                                                 "-e",
                                                 "homeplug_av.get_sw_cnf.ver_str",
                                                 "-e",
                                                 "homeplug_av.nw_info_cnf.sta_indo.phy_dr_tx",
                                                 "-e",
                                                 "homeplug_av.nw_info_cnf.sta_indo.phy_dr_rx",
                                                 "-e",
                                                 "homeplug_av.set_key_req.nmk"});
  // Removed before the first check on the result, so a failed check leaves no folder behind.
  fs::remove_all(folder);
  ASSERT_EQ(run.code, 0) << run.err;
  const auto rows = Rows(run.out);
  ASSERT_EQ(rows.size(), frames.size()) << run.out;

  for (size_t i = 0; i < built.size(); ++i) {
    SCOPED_TRACE(built[i].name);
    const auto& row = rows[i];
    EXPECT_EQ(row[0], "eth:ethertype:homeplug-av");
    EXPECT_EQ(row[1], "") << "malformed";
    // The cell can list several severities, so it is searched, and notes below error level are let
    // through.
    EXPECT_EQ(row[2].find(kErrorSeverity), std::string::npos) << row[2];
    EXPECT_EQ(row[3], built[i].mmtype);
  }
  EXPECT_EQ(rows[1][4], version.version);
  EXPECT_EQ(rows[4][5], "420,90");
  EXPECT_EQ(rows[4][6], "380,75");
  EXPECT_EQ(rows[5][5], "255,90");  // one byte per rate in the AV 1.0 form
  std::string nmkText = HexText(nmk.data(), nmk.size());
  for (char& c : nmkText) c = static_cast<char>(std::tolower(c));
  EXPECT_EQ(rows[8][7], nmkText);

  const auto& control = rows.back();
  // The empty marks above carry weight because this frame shows that the same tshark call does
  // report a fault when there is one.
  EXPECT_NE(control[1], "") << "tshark did not mark the cut-off frame: " << run.out;
  EXPECT_NE(control[2].find(kErrorSeverity), std::string::npos);
}

}  // namespace
}  // namespace qs
