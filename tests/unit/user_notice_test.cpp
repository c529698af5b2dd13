// The notice every program has before a front end installs its own: it tells on standard error
// and answers every box with the answer that changes nothing.
#include "platform/user_notice.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

TEST(UserNoticeTest, TheStandardErrorNoticeAnswersWithTheSafeAnswer) {
  StderrNotice notice;
  const struct {
    NoticeButtons buttons;
    NoticeAnswer answer;
  } cases[] = {{NoticeButtons::Ok, NoticeAnswer::Ok},
               {NoticeButtons::OkCancel, NoticeAnswer::Cancel},
               {NoticeButtons::YesNo, NoticeAnswer::No}};
  for (const auto& c : cases) {
    EXPECT_EQ(notice.MessageBox(nullptr, "Replace the file?", "Attention!", NoticeIcon::Question,
                                c.buttons),
              c.answer);
    EXPECT_EQ(SafeAnswer(c.buttons), c.answer);
  }
}

}  // namespace
}  // namespace qs
