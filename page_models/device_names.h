// Renaming a device of either family: the entry being worked on, and the rules a new name must
// meet (not empty, not another entry's name of either family, at most 31 characters kept).
#pragma once

#include <cstdint>
#include <string>

#include "platform/user_notice.h"

namespace qs {

constexpr const char* kAnotherNameText = "Please enter another name.";

// "Please select a device first by clicking on it." / "Attention!", owned by `owner`: an action on
// the selected device found no row selected.
void AskToSelectDevice(NoticeOwner owner);
// "Please enter another name." / "Attention!", owned by `owner`: a name was refused.
void AskForAnotherName(NoticeOwner owner);

// The 1-based database entry the password dialog works on; 0 for none.
int CurrentDatabaseEntry();
void SetCurrentDatabaseEntry(int position);

// Stores `name` (cut to 31 characters) as the name of the entry of `mac`, saves the database and
// writes it into the device's row. Refuses an empty name or one that an entry already has
// (compared after cutting, case-sensitively, so two entries never share a stored name) with
// "Please enter another name.", and a device without an entry with "Please select a device
// first by clicking on it.", so no other device's entry is ever renamed.
bool RenameDevice(const uint8_t* mac, const std::string& name);
// RenameDevice on the device whose label editing began last (BeginRename).
bool SetDeviceName(const std::string& name);

// Label editing of the selected row begins: scanning pauses and the row's device becomes the one
// renamed.
void BeginRename();
// Label editing ends: scanning is restored; a cancelled edit changes nothing, a committed text
// (an empty one included) goes through SetDeviceName. Returns what SetDeviceName returned, false
// when cancelled.
bool EndRename(const std::string& editedText, bool cancelled);

}  // namespace qs
