// What the fuzz targets share: a private scratch folder as the working directory (removed at exit)
// and a notice sink that answers every box silently, so long runs neither litter nor grow.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/user_notice.h"

namespace qs::fuzz {

class SilentNotice : public UserNotice {
 public:
  NoticeAnswer MessageBox(NoticeOwner, const std::string&, const std::string&, NoticeIcon,
                          NoticeButtons) override {
    return NoticeAnswer::Ok;
  }
  void WaitCursor() override {}
  void ArrowCursor() override {}
  void ProgressText(NoticeOwner, const std::string&) override {}
};

// Changes into a new private folder the first time it is called and installs the silent notice.
inline void EnterScratchDirectory(const char* tag) {
  // A plain array: it outlives the static destructors that run before the exit handler.
  static char folder[4096];
  if (folder[0] != 0) return;
  std::snprintf(folder, sizeof folder, "%s/quillstream-fuzz-%s-XXXXXX",
                std::filesystem::temp_directory_path().c_str(), tag);
  if (mkdtemp(folder) == nullptr || chdir(folder) != 0) std::abort();
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  });
  static SilentNotice notice;
  SetUserNotice(&notice);
}

}  // namespace qs::fuzz
