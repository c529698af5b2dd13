// The Diagnostics page's work that does not depend on a window: scanning paused while the page is
// shown, and deleting a device's entry, which the CLI's delete shares.
#pragma once

#include <cstdint>
#include <string>

namespace qs {

// The page becomes the shown one: scanning pauses. A second call without a Leave between changes
// nothing.
void EnterDiagnosticsPage();
// The page is left: scanning goes back to what it was before the page was entered.
void LeaveDiagnosticsPage();
// Whether the page is the shown one (its lists are refilled with every snapshot then).
bool DiagnosticsPageShown();
// Program-start state: not shown, nothing paused.
void ResetDiagnosticsPageModel();

enum class DeleteOutcome { Deleted, OnlyEntry, Declined, NoEntry };

// Told when the only entry is to be deleted.
constexpr const char* kOnlyEntryText =
    "This is the only device in the list, and a list without devices is never saved, so it "
    "cannot be deleted.";
// Asked before an entry holding a device password is deleted.
constexpr const char* kDeleteWithPasswordText =
    "A Password for this device has been entered. \nAre you sure you want to delete it?";

// Deletes the entry of the device `mac`, of either family, as the user asked: the only entry of
// the database is refused with a message (a database without entries is never saved, so the
// device would stay in the file); an entry holding a device password goes only after a Yes. The
// entry, a 1.0 device's slot and the device's Main-page row go and the database is saved at once.
DeleteOutcome DeleteDevice(const uint8_t* mac);

// The page's "Delete...": the entry of the selected row's MAC text (empty when no row is
// selected), through DeleteDevice.
DeleteOutcome DeleteSelectedDevice(const std::string& macText);

}  // namespace qs
