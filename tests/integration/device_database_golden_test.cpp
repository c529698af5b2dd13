// The files a run on the example network leaves behind, compared byte for byte with the ones the
// program wrote before its device model was shared by both families: the device database (other
// programs and earlier versions read it) and the AV entry file. The last-seen times are the wall
// clock's and are set to 0 before comparing. QS_UPDATE_GOLDEN=1 writes the files instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/av_poll.h"
#include "engine/model/records.h"
#include "page_models/device_list_model_view.h"
#include "page_models/device_list_view.h"
#include "page_models/device_names.h"
#include "page_models/device_sort.h"
#include "page_models/diagnostics_page.h"
#include "page_models/main_page.h"
#include "platform/timer.h"
#include "sim/sim_config.h"
#include "sim/sim_link.h"
#include "store/av_device_file.h"
#include "store/database_codec.h"
#include "store/device_database.h"
#include "tests/support/cycle_sim.h"
#include "tests/support/fixture.h"
#include "tests/support/stored_database.h"

namespace qs {
namespace {

std::vector<uint8_t> Bytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Compares `bytes` with the golden file `name`, or writes it under QS_UPDATE_GOLDEN.
void ExpectGolden(const std::vector<uint8_t>& bytes, const std::string& name) {
  const std::filesystem::path golden =
      std::filesystem::path(QS_TEST_SOURCE_DIR) / "tests/golden" / name;
  const char* update = std::getenv("QS_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    std::ofstream(golden, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return;
  }
  const std::vector<uint8_t> expected = Bytes(golden);
  ASSERT_FALSE(expected.empty()) << golden;
  ASSERT_EQ(bytes.size(), expected.size()) << name;
  for (size_t i = 0; i < bytes.size(); ++i)
    ASSERT_EQ(bytes[i], expected[i]) << name << " differs first at byte " << i;
}

class DeviceDatabaseGoldenTest : public test::Fixture {
 protected:
  void RunCycles(int cycles) {
    for (int ended = cycles_ + cycles; cycles_ < ended;) DefaultTickLoop().RunOnce();
  }
  int cycles_ = 0;
};

TEST_F(DeviceDatabaseGoldenTest, TheExampleNetworkLeavesTheSameFiles) {
  SimConfig config;
  std::string error;
  ASSERT_TRUE(LoadSimConfig(QS_TEST_SOURCE_DIR "/sim/example_network.json", config, error))
      << error;
  UseSimulatedNetwork(config);
  SetAvPolling(true);
  // The list as the CLI keeps it: rows of deleted entries go with them.
  DeviceListModelView view;
  SetDeviceListView(&view);
  SetRefreshObserver([this](int phase) { cycles_ += phase == kPhaseEndOfCycle ? 1 : 0; });
  InitialiseMainPage();
  RunCycles(3);

  const auto mac = [](const char* text) { return test::SimMac(text); };
  RenameDevice(mac("00:50:C2:4A:10:03").data(), "Kitchen");
  RenameDevice(mac("00:B0:52:AA:00:03").data(), "Cellar");
  DeleteDevice(mac("00:50:C2:4A:10:04").data());
  SortToggle(2);
  RunCycles(2);
  LeaveMainPage();
  SetDeviceListView(nullptr);

  test::StoredDatabase stored = test::ReadStoredDatabase(DatabaseFileName());
  ASSERT_TRUE(stored.complete);
  for (int i = 0; i < stored.database->count; ++i) stored.database->entries[i].lastSeen = 0;
  ExpectGolden(EncodeDatabase(*stored.engine, *stored.database), "example_network.data");

  nlohmann::json av = nlohmann::json::parse(Bytes(AvDeviceFileName()), nullptr, false);
  ASSERT_FALSE(av.is_discarded());
  for (auto& device : av["devices"]) device["lastSeen"] = 0;
  const std::string text = av.dump(2) + "\n";
  ExpectGolden({text.begin(), text.end()}, "example_network.av.json");
}

}  // namespace
}  // namespace qs
