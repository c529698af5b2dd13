// profile: writes a branding profile file (OEMPrefs.dat) with the fields asked for, starting from
// the data folder's profile or the built-in defaults; no adapter is opened.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "cli/command_options.h"
#include "cli/command_table.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/json_output.h"
#include "cli/session.h"
#include "cli/typed_text.h"
#include "frontend/user_paths.h"
#include "protocol/field_text.h"
#include "protocol/mac_text.h"
#include "protocol/stored_text.h"
#include "store/branding_profile.h"
#include "store/branding_profile_writer.h"

namespace qs::cli {

namespace {

// Copies `text` (UTF-8) into a text field in its stored form; false, after a message, when the
// stored form cannot carry it or it does not fit.
template <size_t N>
bool SetText(char (&field)[N], const std::optional<std::string>& text, const char* option) {
  // An option that was not given leaves the field as the starting profile had it.
  if (!text) return true;
  std::string stored;
  if (StoredFromUtf8(*text, stored) != TextRefusal::None) {
    std::fprintf(stderr,
                 "quillstream-cli: %s takes Latin-1 characters only, without control "
                 "characters.\n",
                 option);
    return false;
  }
  // One byte stays free for the terminating null, so a field of 64 bytes takes 63. The length is
  // that of the stored form, not of the UTF-8 that was typed.
  if (stored.size() > N - 1) {
    std::fprintf(stderr, "quillstream-cli: %s takes at most %zu characters.\n", option, N - 1);
    return false;
  }
  SetFieldText(field, stored);
  return true;
}

// The cast does not check the value. The IntRange limits declared in DeclareProfile keep it within
// int16_t, so a new option that uses this helper needs such a limit too.
void SetNumber(int16_t& field, const std::optional<int>& value) {
  if (value) field = static_cast<int16_t>(*value);
}

}  // namespace

int RunProfile(const ProfileChanges& changes) {
  // This must come first, because the profile is loaded from the data folder. A result of 0 or
  // more is an exit code that ends the command; a negative one means carry on.
  const int code = PrepareDataFolder(true);
  if (code >= 0) return code;
  // The file as it is (or the defaults), without the command line's own scan pacing.
  if (changes.defaults)
    ApplyProfileDefaults();
  else
    LoadBrandingProfile();
  // The changes go into a copy, so a refused option returns with the loaded profile unchanged and
  // no file written.
  BrandingProfile profile = Profile();

  // The chain stops at the first text that is refused, so only one message is printed.
  if (!SetText(profile.productName, changes.productName, "--product-name") ||
      !SetText(profile.noticeText, changes.noticeText, "--notice") ||
      !SetText(profile.webAddress, changes.webAddress, "--web-address") ||
      !SetText(profile.vendorName, changes.vendorName, "--vendor-name"))
    return kExitUsage;
  if (changes.vendorPrefix) {
    uint8_t mac[6];
    // ParseMacText reads whole addresses, so the prefix is filled up with zeros: "00:50:C2"
    // becomes "00:50:C2:00:00:00". The length test holds the input to exactly three pairs with
    // their separators.
    if (changes.vendorPrefix->size() != 8 ||
        !ParseMacText(*changes.vendorPrefix + ":00:00:00", mac)) {
      std::fprintf(stderr,
                   "quillstream-cli: \"%s\" is not a vendor prefix; write it as three pairs of "
                   "hexadecimal digits separated by colons, for example 00:50:C2.\n",
                   changes.vendorPrefix->c_str());
      return kExitUsage;
    }
    // Only the leading bytes that the field has room for are copied, which drops the zeros added
    // above: 00 50 C2 in the example. The field must not be larger than the six bytes of mac.
    std::memcpy(profile.vendorPrefix, mac, sizeof profile.vendorPrefix);
  }
  // These two are assigned directly because SetNumber takes int16_t fields only, and a colour of
  // up to 0x00FFFFFF would not fit one.
  if (changes.scanPeriod) profile.scanPeriod = *changes.scanPeriod;
  if (changes.listTextColor) profile.listTextColor = *changes.listTextColor;
  SetNumber(profile.diagnosticsLevel, changes.diagnosticsLevel);
  SetNumber(profile.autoScan, changes.autoScan);
  SetNumber(profile.twelveHourClock, changes.twelveHourClock);
  SetNumber(profile.qualityStyle, changes.qualityStyle);
  SetNumber(profile.iconSize, changes.iconSize);
  SetNumber(profile.showRateColumn, changes.showRateColumn);
  SetNumber(profile.showQualityColumn, changes.showQualityColumn);

  // A path without a folder is taken from the current folder, which is the data folder by now, so
  // the default name lands there.
  const std::string path = changes.output.empty() ? kProfileFileName : changes.output;
  std::string reason;
  if (!WriteBrandingProfile(profile, path, reason)) {
    std::fprintf(stderr, "quillstream-cli: cannot write %s: %s.\n", path.c_str(), reason.c_str());
    return kExitFailed;
  }
  // The report is made from the profile as written, so it also shows values that were kept from
  // the starting profile. The product name is read back from its field, not from the option.
  if (Options().json) {
    PrintJsonLine({{"file", path},
                   {"productName", JsonText(FieldText(profile.productName))},
                   {"diagnosticsLevel", profile.diagnosticsLevel},
                   {"scanPeriod", profile.scanPeriod},
                   {"autoScan", profile.autoScan != 0}});
  } else {
    std::printf("%s: %s, diagnostics level %d, scan period %d, autoscan %s\n", path.c_str(),
                Shown(FieldText(profile.productName)).c_str(), profile.diagnosticsLevel,
                static_cast<int>(profile.scanPeriod), profile.autoScan != 0 ? "on" : "off");
  }
  return kExitSuccess;
}

namespace {

// The options are bound to members of the changes before any value is parsed, and the returned
// function uses them after this one has ended. The shared pointer it captures keeps them alive
// until then.
std::function<int()> DeclareProfile(CommandOptions& options) {
  auto changes = std::make_shared<ProfileChanges>();
  options.Option("-o,--output", changes->output,
                 "Write it to FILE (default: OEMPrefs.dat in the data folder)", "FILE");
  options.Flag("--defaults", changes->defaults,
               "Start from the built-in defaults instead of the data folder's profile");
  // The limits named in the help of the text options are words only. SetText enforces the size of
  // the field itself, so a change of a field's size must be carried over to the help.
  options.Option("--product-name", changes->productName,
                 "Product name: window title, database name (at most 63 characters)", "TEXT");
  options.Option("--notice", changes->noticeText,
                 "Notice line of the About page and the report (at most 79 characters)", "TEXT");
  options.Option("--web-address", changes->webAddress, "Web address (at most 63 characters)",
                 "TEXT");
  options.Option("--vendor-name", changes->vendorName, "Vendor name (at most 23 characters)",
                 "TEXT");
  options.Option("--vendor-prefix", changes->vendorPrefix,
                 "Vendor prefix of the devices, as XX:XX:XX", "OUI");
  // 32767 is the largest int16_t, the type SetNumber casts to.
  options.Option("--diagnostics-level", changes->diagnosticsLevel,
                 "0 hides the Diagnostics page; 1 shows it; 2 and above add the statistics", "N",
                 IntRange{0, 32767});
  // The range starts at 1, so a pacing of zero cannot be written from here.
  options.Option("--scan-period", changes->scanPeriod,
                 "Scan pacing in timer ticks (a tick is TICKS*10/7 ms)", "TICKS",
                 IntRange{1, 32767});
  options.Option("--autoscan", changes->autoScan, "1 scans on its own, 0 on request", "0|1",
                 IntRange{0, 1});
  options.Option("--twelve-hour-clock", changes->twelveHourClock,
                 "1 shows times as 02:35 PM, 0 as 14:35", "0|1", IntRange{0, 1});
  options.Option("--quality-style", changes->qualityStyle,
                 "Link quality grade style, 0 to 6 (see the man page)", "N", IntRange{0, 6});
  options.Option("--icon-size", changes->iconSize,
                 "Device icon size in dialog units; 0 shows no icons and a grid", "N",
                 IntRange{0, 32767});
  // Blue is the high byte and red the low one: pure blue is 0x00FF0000, pure red 0x000000FF. As 0
  // to 4 stand for the fixed colours, the near-blacks 0x00000001 to 0x00000004 cannot be asked
  // for.
  options.Option("--text-colour", changes->listTextColor,
                 "Device list text: 0 black, 1 green, 2 blue, 3 red, 4 grey, or 0x00BBGGRR", "N",
                 IntRange{0, 0x00FFFFFF});
  options.Option("--rate-column", changes->showRateColumn,
                 "1 shows the rate column of the device list, 0 hides it", "0|1", IntRange{0, 1});
  options.Option("--quality-column", changes->showQualityColumn,
                 "1 shows the quality column of the device list, 0 hides it", "0|1",
                 IntRange{0, 1});
  return [changes] {
    // FILE means the starting folder, which PrepareDataFolder leaves for the data folder.
    changes->output = PathFromStartFolder(changes->output);
    return RunProfile(*changes);
  };
}

}  // namespace

const Command kProfileCommand{
    "profile",
    "Write a branding profile (OEMPrefs.dat) with the fields given, the others kept from the "
    "data folder's profile",
    DeclareProfile};

}  // namespace qs::cli
