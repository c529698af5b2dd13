#include "frontend/process_state.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "diagnostics/trace_logs.h"
#include "engine/engine_hooks.h"
#include "engine/model/device_model.h"
#include "membership/progress.h"
#include "page_models/device_list_model_view.h"
#include "page_models/device_names.h"
#include "page_models/diagnostics_page.h"
#include "page_models/main_page_texts.h"
#include "page_models/quality_grade.h"
#include "platform/host_facts.h"
#include "platform/timer.h"
#include "store/branding_profile.h"
#include "store/device_database.h"
#include "tests/support/fixture.h"

namespace qs {
namespace {

using ProcessStateTest = test::Fixture;

// Every owner is left changed the way a run leaves it; one reset brings all of them back.
TEST_F(ProcessStateTest, ResetBringsEveryOwnerBackToProgramStart) {
  TickLoop otherLoop;
  SetTimerService(&otherLoop);
  DefaultTickLoop().StartTimer(10, [] {});
  SetHostFactsSource([](const std::vector<std::string>&) {
    HostFacts facts;
    facts.computerName = "installed";
    return facts;
  });
  bool traced = false;
  SetTraceHooks({[&traced] { traced = true; }, nullptr});
  Engine().adapterCount = 2;
  Engine().missesTillDrop = 9;
  AppendEntry(test::Mac("00:B0:52:00:00:01").data());
  Profile().scanPeriod = 99;
  Database().sortColumn = 3;
  int window = 0;
  SetProgressWindow(&window);
  AdvanceProgress(0);
  SelectQualityTable(1);
  SetCurrentDatabaseEntry(1);
  EnterDiagnosticsPage();
  MainPageTexts().connection = "Connected";
  DeviceListModelView view;
  SetDeviceListView(&view);
  ScanTrace(true);

  ResetProcessState();

  // The platform services.
  EXPECT_NE(&Notice(), &notice);
  EXPECT_NE(&CurrentClock(), &clock);
  EXPECT_EQ(&Timers(), &DefaultTickLoop());
  EXPECT_EQ(DefaultTickLoop().ActiveTimers(), 0);
  EXPECT_NE(CurrentHostFacts({}).computerName, "installed");
  // The engine's records and its upward routines.
  ReportScanState();
  EXPECT_FALSE(traced);
  EXPECT_EQ(Engine().adapterCount, 0);
  EXPECT_EQ(Engine().missesTillDrop, 3);
  // The store, with the start-up step's defaults.
  EXPECT_EQ(Database().count, 0);
  EXPECT_EQ(Profile().scanPeriod, 30);
  EXPECT_EQ(Database().sortColumn, 1);
  EXPECT_EQ(Database().sortAscending, 1);
  // The membership state: no progress window any more.
  SetUserNotice(&notice);
  notice.events.clear();
  AdvanceProgress(1);
  EXPECT_TRUE(notice.events.empty());
  // The page models.
  EXPECT_EQ(QualityGradeCount(), 0);
  EXPECT_EQ(CurrentDatabaseEntry(), 0);
  EXPECT_FALSE(DiagnosticsPageShown());
  EXPECT_EQ(MainPageTexts().connection, MainPageLabels{}.connection);
  EXPECT_EQ(CurrentDeviceListView(), nullptr);
  // The trace logs: the scan log was closed, so the next snapshot makes a new file.
  std::filesystem::remove("scan.log");
  ScanTrace(false);
  EXPECT_TRUE(std::filesystem::exists("scan.log"));
}

}  // namespace
}  // namespace qs
