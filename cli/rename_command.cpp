// rename MAC NAME and delete MAC: changes to the database alone; no adapter is opened.
#include <cstdio>

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/session.h"
#include "platform/user_notice.h"
#include "store/device_database.h"
#include "ui/model/device_names.h"
#include "ui/model/field_text.h"
#include "ui/model/mac_text.h"

namespace qs::cli {

namespace {

// Data folder, lock and database; the entry of `mac` or 0 (with a message). `code` receives an
// exit code when preparing failed.
int OpenEntry(const std::string& macText, int& code) {
  uint8_t mac[6];
  code = -1;
  if (!ParseMacArgument(macText, mac)) {
    code = kExitUsage;
    return 0;
  }
  code = PrepareDataFolder(true);
  if (code < 0) code = TakeLock();
  if (code >= 0) return 0;
  LoadDatabase();
  const int position = FindEntryByMacText(MacText(mac).c_str());
  if (position == 0) {
    std::fprintf(stderr,
                 "quillstream-cli: no device with the MAC address %s is in the database; scan "
                 "first.\n",
                 MacText(mac).c_str());
    code = kExitFailed;
  }
  return position;
}

}  // namespace

int RunRename(const std::string& macText, const std::string& name) {
  int code = -1;
  const int position = OpenEntry(macText, code);
  if (position == 0) return code;
  SetCurrentDatabaseEntry(position);
  return SetDeviceName(name) ? kExitSuccess : kExitUsage;
}

int RunDelete(const std::string& macText) {
  int code = -1;
  const int position = OpenEntry(macText, code);
  if (position == 0) return code;
  if (!FieldText(Database().entries[position - 1].password).empty() &&
      Notice().MessageBox(nullptr,
                          "A Password for this device has been entered. \nAre you sure you want "
                          "to delete it?",
                          "Attention!", NoticeIcon::Question,
                          NoticeButtons::YesNo) != NoticeAnswer::Yes)
    return kExitFailed;
  DeleteEntry(position);
  if (Database().count == 0) {
    // A database without entries is never written, so the file would keep this device.
    std::fprintf(stderr,
                 "quillstream-cli: the database file keeps its last device: a file without "
                 "devices is never written. Nothing was deleted.\n");
    return kExitFailed;
  }
  SaveDatabase();
  return kExitSuccess;
}

}  // namespace qs::cli
