// quillstream-cli on a simulated mains with HomePlug 1.0 and AV devices: scan and monitor list both
// families in one list (JSON with each device's family, AV devices with TX and RX rates), the AV
// devices get entries of their own file, rename and delete work on them with names unique across
// families, an AV local device alone is enough, and the link history carries the AV rates.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/cli_fixture.h"
#include "tests/support/e2e_harness.h"

namespace qs {
namespace {

namespace fs = std::filesystem;
using test::Outcome;
using test::Slurp;

// Runs command lines through Sim and judges them by exit code, printed text and the AV entry file.
// The two network descriptions here are handed to scan and monitor; rename, delete and history get
// none and work on what an earlier run left in the data folder. That makes the order of runs
// within a test matter: a scan first creates the entries and their names, and monitor with
// --history first records the points. The helpers parse output and file into JSON and look up a
// device by its MAC address.
constexpr const char* kMixed = R"({"adapters": [{"name": "sim0", "mac": "02:51:4D:00:00:01",
  "local": {"mac": "00:50:C2:4A:10:01", "password": "WXYZ-2345-6789-ABCD"},
  "avLocal": {"mac": "00:B0:52:AA:00:01", "kind": "av", "password": "AVLK-MNPQ-RSTU-VWXY",
              "firmware": "MAC-7420-local"}}],
  "remotes": [{"mac": "00:50:C2:4A:10:02", "password": "ABCD-EFGH-IJKL-MNOP", "rate": 13.6},
              {"mac": "00:B0:52:AA:00:02", "kind": "av", "password": "BCDF-GHJK-LMNP-QRST",
               "txRate": 480, "rxRate": 420, "firmware": "MAC-7420-two"},
              {"mac": "00:B0:52:AA:00:03", "kind": "av", "password": "CDFG-HJKL-MNPQ-RSTV",
               "txRate": 310, "rxRate": 295, "firmware": "fw-3"}]})";

constexpr const char* kAvOnly = R"({"adapters": [{"name": "sim0", "mac": "02:51:4D:00:00:01",
  "avLocal": {"mac": "00:B0:52:AA:00:01", "kind": "av", "password": "AVLK-MNPQ-RSTU-VWXY"}}],
  "remotes": [{"mac": "00:B0:52:AA:00:02", "kind": "av", "password": "BCDF-GHJK-LMNP-QRST",
               "txRate": 480, "rxRate": 420}]})";

class AvCliTest : public test::CliFixture {
 protected:
  AvCliTest() : CliFixture("quillstream-av-cli-test-") {}

  // A failed run is noted without ending the test, and unparsable output gives a discarded value
  // in place of an exception, so a caller can check is_discarded before it reads the page.
  nlohmann::json ScanJson(const std::string& network = kMixed) {
    const Outcome run = Sim({"--json", "scan"}, "", network);
    EXPECT_EQ(run.code, 0) << run.err;
    return nlohmann::json::parse(run.out, nullptr, false);
  }
  // Returns a pointer into the page, so the page must be kept in a variable while the result is
  // used; null means that no device has this address. The page needs its devices array, because
  // operator[] on a const JSON value must not be given an absent key.
  static const nlohmann::json* DeviceOf(const nlohmann::json& page, const std::string& mac) {
    for (const auto& device : page["devices"])
      if (device["mac"] == mac) return &device;
    return nullptr;
  }
  // Reads the file anew on every call, so the result shows the entries as the latest run left
  // them.
  nlohmann::json AvFile() const {
    return nlohmann::json::parse(Slurp(data_ / "Quillstream Utility.av.json"), nullptr, false);
  }
};

TEST_F(AvCliTest, ScanJsonCarriesBothFamilies) {
  const nlohmann::json page = ScanJson();
  ASSERT_FALSE(page.is_discarded());
  EXPECT_EQ(page["connected"], true);
  EXPECT_EQ(page["deviceCount"], 3);
  ASSERT_EQ(page["localDevices"].size(), 2u);
  EXPECT_EQ(page["localDevices"][0]["family"], "1.0");
  // The whole object is compared, so an added or lost field fails here too; the order of the keys
  // does not matter.
  EXPECT_EQ(page["localDevices"][1],
            nlohmann::json::parse(R"({"adapter": "sim0", "kind": "HomePlug AV", "family": "AV",
              "mac": "00:B0:52:AA:00:01", "selected": false, "firmware": "MAC-7420-local"})"));

  const nlohmann::json* oneZero = DeviceOf(page, "00:50:C2:4A:10:02");
  ASSERT_NE(oneZero, nullptr);
  EXPECT_EQ((*oneZero)["family"], "1.0");
  EXPECT_FALSE(oneZero->contains("txRateMbps"));
  const nlohmann::json* av = DeviceOf(page, "00:B0:52:AA:00:02");
  ASSERT_NE(av, nullptr);
  EXPECT_EQ((*av)["family"], "AV");
  EXPECT_EQ((*av)["present"], true);
  EXPECT_EQ((*av)["adapter"], "sim0");
  EXPECT_EQ((*av)["txRateMbps"], 480.0);
  EXPECT_EQ((*av)["rxRateMbps"], 420.0);
  // The single rate of this AV device is its TX rate, 480, not the RX rate of 420 or their mean of
  // 450.
  EXPECT_EQ((*av)["rateMbps"], 480.0);
  EXPECT_EQ((*av)["firmware"], "MAC-7420-two");
  EXPECT_EQ((*av)["passwordState"], "none");
  EXPECT_EQ((*av)["passwordText"], "");
  EXPECT_TRUE((*av)["misses"].is_number_integer());
  // Named like a new 1.0 device, after it: "Device 1" is the 1.0 device's.
  EXPECT_EQ((*av)["name"], "Device 2");
  EXPECT_NE(DeviceOf(page, "00:B0:52:AA:00:03"), nullptr);

  // The AV entries are in their own file, the database holds the 1.0 entry only.
  const nlohmann::json file = AvFile();
  ASSERT_FALSE(file.is_discarded());
  EXPECT_EQ(file["schema"], 2);
  // Two entries for the two AV remotes: the AV local device gets none.
  ASSERT_EQ(file["devices"].size(), 2u);
  EXPECT_EQ(file["devices"][0]["mac"], "00:B0:52:AA:00:02");
  EXPECT_GT(file["devices"][0]["lastSeen"].get<int64_t>(), 0);
  // Entries can hold device passwords, so the owner alone may read and write the file (mode 0600);
  // one more permission bit breaks the equality.
  EXPECT_EQ(fs::status(data_ / "Quillstream Utility.av.json").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(AvCliTest, ScanTextListsTheAvDevicesAmongThe10Ones) {
  const Outcome run = Sim({"scan"}, "", kMixed);
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.out.find("Local Device(s) on your computer:\n  USB          00:50:C2:4A:10:01\n"
                         "  HomePlug AV  00:B0:52:AA:00:01\n"),
            std::string::npos)
      << run.out;
  // One list, as the window shows it: an AV device's rate cell holds TX/RX.
  EXPECT_NE(run.out.find("Device Name  MAC Address        Rate (Mbps)  Quality"), std::string::npos)
      << run.out;
  // The network description says 13.6 and the program shows 13.59, so the rate is not passed
  // through digit for digit. A 1.0 device has one number in this cell.
  EXPECT_NE(run.out.find("Device 1     00:50:C2:4A:10:02  13.59  "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Device 2     00:B0:52:AA:00:02  480/420  "), std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.find("HomePlug AV Devices:"), std::string::npos) << run.out;
}

TEST_F(AvCliTest, RenameAndDeleteWorkOnAvEntriesWithNamesUniqueAcrossFamilies) {
  ASSERT_EQ(ScanJson()["devices"].size(), 3u);
  Outcome run = Sim({"rename", "00:B0:52:AA:00:02", "Attic"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, "00:B0:52:AA:00:02  renamed  Attic\n");
  EXPECT_EQ(AvFile()["devices"][0]["name"], "Attic");

  // A 1.0 device may not take an AV device's name, nor the other way round.
  for (const auto& [mac, name] :
       {std::pair{"00:50:C2:4A:10:02", "Attic"}, {"00:B0:52:AA:00:03", "Device 1"}}) {
    // By now Attic belongs to the AV device ending in 02 and Device 1 to the 1.0 device, so both
    // names are taken by the other family. A refused name exits with 2, an unknown address further
    // down with 1.
    run = Sim({"rename", mac, name});
    EXPECT_EQ(run.code, 2) << mac;
    EXPECT_NE(run.err.find("Attention!: Please enter another name."), std::string::npos) << run.err;
  }
  const nlohmann::json page = ScanJson();
  EXPECT_EQ((*DeviceOf(page, "00:B0:52:AA:00:02"))["name"], "Attic");
  EXPECT_EQ((*DeviceOf(page, "00:50:C2:4A:10:02"))["name"], "Device 1");

  run = Sim({"--json", "delete", "00:B0:52:AA:00:02"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(nlohmann::json::parse(run.out)["outcome"], "deleted");
  const nlohmann::json file = AvFile();
  ASSERT_EQ(file["devices"].size(), 1u);
  EXPECT_EQ(file["devices"][0]["mac"], "00:B0:52:AA:00:03");
  run = Sim({"delete", "00:B0:52:AA:00:02"});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("no device with the MAC address 00:B0:52:AA:00:02"), std::string::npos);
}

TEST_F(AvCliTest, DeletingAnAvEntryWithAPasswordAsksFirst) {
  ASSERT_FALSE(ScanJson().is_discarded());
  nlohmann::json file = AvFile();
  file["devices"][0]["password"] = "BCDF-GHJK-LMNP-QRST";
  // The temporary stream is closed at the end of this statement, so the changed file is written
  // out before the next run reads it.
  std::ofstream(data_ / "Quillstream Utility.av.json") << file.dump();
  // --no answers the question that the stored password brings up: the exit code is 1 and both
  // entries stay. The deletion in the test above needed no answer, as that entry had no password.
  Outcome run = Sim({"--no", "delete", "00:B0:52:AA:00:02"});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("A Password for this device has been entered."), std::string::npos)
      << run.err;
  EXPECT_EQ(AvFile()["devices"].size(), 2u);
  run = Sim({"--yes", "delete", "00:B0:52:AA:00:02"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(AvFile()["devices"].size(), 1u);
}

TEST_F(AvCliTest, AnAvLocalDeviceAloneIsEnough) {
  const nlohmann::json page = ScanJson(kAvOnly);
  ASSERT_FALSE(page.is_discarded());
  EXPECT_EQ(page["connected"], true);
  EXPECT_EQ(page["deviceCount"], 1);
  ASSERT_EQ(page["devices"].size(), 1u);
  EXPECT_EQ(page["devices"][0]["family"], "AV");
  EXPECT_EQ(page["devices"][0]["name"], "Device 1");
}

TEST_F(AvCliTest, MonitorAndTheLinkHistoryCarryTheAvRates) {
  const Outcome monitor = Sim({"--json", "monitor", "--cycles", "2", "--history"}, "", kMixed);
  ASSERT_EQ(monitor.code, 0) << monitor.err;
  std::istringstream pages(monitor.out);
  std::string line;
  int cycles = 0;
  while (std::getline(pages, line)) {
    const nlohmann::json page = nlohmann::json::parse(line);
    ++cycles;
    const nlohmann::json* av = DeviceOf(page, "00:B0:52:AA:00:03");
    ASSERT_NE(av, nullptr) << line;
    EXPECT_EQ((*av)["rxRateMbps"], 295.0);
  }
  EXPECT_EQ(cycles, 2);

  Outcome history = Sim({"--json", "history"});
  ASSERT_EQ(history.code, 0) << history.err;
  std::istringstream points(history.out);
  int av = 0, oneZero = 0;
  while (std::getline(points, line)) {
    const nlohmann::json point = nlohmann::json::parse(line);
    if (point["mac"] == "00:B0:52:AA:00:02") {
      ++av;
      EXPECT_EQ(point["txRateMbps"], 480.0);
      EXPECT_EQ(point["rxRateMbps"], 420.0);
      EXPECT_EQ(point["rateMbps"], 480.0);
      EXPECT_EQ(point["name"], "Device 2");
    } else if (point["mac"] == "00:50:C2:4A:10:02") {
      ++oneZero;
      EXPECT_FALSE(point.contains("txRateMbps")) << line;
    }
  }
  // One point per device and cycle: two cycles give two points for each of these devices.
  EXPECT_EQ(av, 2);
  EXPECT_EQ(oneZero, 2);

  history = Sim({"history", "--csv"});
  ASSERT_EQ(history.code, 0) << history.err;
  EXPECT_EQ(history.out.substr(0, history.out.find('\n')),
            "time,mac,name,rateMbps,lowestMbps,highestMbps,fails,drops,samples,txRateMbps,"
            "rxRateMbps");
  // The match starts at the comma after the time, whose value is not fixed here. With one sample,
  // the rate, the lowest and the highest are all 480.00.
  EXPECT_NE(history.out.find(",00:B0:52:AA:00:02,Device 2,480.00,480.00,480.00,0,0,1,480.00,"
                             "420.00\n"),
            std::string::npos)
      << history.out;
  // A 1.0 row keeps the two AV columns but leaves them empty, which gives the two commas at the
  // end and the same number of columns as an AV row.
  EXPECT_NE(history.out.find(",00:50:C2:4A:10:02,Device 1,13.59,13.59,13.59,0,0,1,,\n"),
            std::string::npos)
      << history.out;

  history = Sim({"--json", "history", "--summary", "Device 3"});
  ASSERT_EQ(history.code, 0) << history.err;
  const nlohmann::json summary = nlohmann::json::parse(history.out);
  EXPECT_EQ(summary["mac"], "00:B0:52:AA:00:03");
  // Both samples hold the same rates, so the medians are those of the network description.
  EXPECT_EQ(summary["medianTxRateMbps"], 310.0);
  EXPECT_EQ(summary["medianRxRateMbps"], 295.0);
  EXPECT_EQ(summary["samples"], 2);
}

}  // namespace
}  // namespace qs
