/*
 * Checks the texts that the progress routines send to the user notice, which the fixture records
 * in notice.events. Both tests first call without a window, when nothing may be recorded, and then
 * with one set.
 */
#include "membership/progress.h"

#include <gtest/gtest.h>

#include "tests/support/fixture.h"

namespace qs {
namespace {

using ProgressTest = test::Fixture;

TEST_F(ProgressTest, StepsThroughTheTextsOfTheProgressWindow) {
  AdvanceProgress(1);  // no window: nothing shown
  EXPECT_TRUE(notice.events.empty());

  // Only the address is used: any non-null pointer counts as an open window here.
  int window = 0;
  SetProgressWindow(&window);
  AdvanceProgress(0);
  AdvanceProgress(1);
  // A 7 moves on by one text just as 1 does, while 0 starts again from the first. Once the last
  // text is reached, it repeats.
  AdvanceProgress(7);
  AdvanceProgress(1);
  AdvanceProgress(1);
  AdvanceProgress(0);
  EXPECT_EQ(notice.events,
            (std::vector<std::string>{"progress:Please be patient, this may take some time.",
                                      "progress:Working...", "progress:Proceeding..",
                                      "progress:Completing...", "progress:Completing...",
                                      "progress:Please be patient, this may take some time."}));

  SetProgressWindow(nullptr);
  AdvanceProgress(1);
  EXPECT_EQ(notice.events.size(), 6u);
}

TEST_F(ProgressTest, NamesTheDeviceBeingWorkedOn) {
  const uint8_t mac[6] = {0x00, 0xB0, 0x52, 0x0A, 0xBC, 0xDE};
  ShowDeviceProgress(1, 2, "Kitchen", mac);  // no window: nothing shown
  EXPECT_TRUE(notice.events.empty());

  int window = 0;
  SetProgressWindow(&window);
  ShowDeviceProgress(2, 32, "A very long name that is longer", mac);
  EXPECT_EQ(notice.events, std::vector<std::string>{"progress:Setting device 2 of 32: A very long "
                                                    "name that is longer (00:B0:52:0A:BC:DE)"});
}

}  // namespace
}  // namespace qs
