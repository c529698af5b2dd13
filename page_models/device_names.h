// Renaming a device: the database entry (or AV entry) being worked on, and the rules a new name
// must meet (not empty, not another entry's name of either family, at most 31 characters kept).
#pragma once

#include <string>

#include "platform/user_notice.h"

namespace qs {

// "Please select a device first by clicking on it." / "Attention!", owned by `owner`: an action on
// the selected device found no row selected.
void AskToSelectDevice(NoticeOwner owner);

// The 1-based database entry the rename and the password dialog work on; 0 for none. Setting it
// forgets an AV device taken by BeginRename.
int CurrentDatabaseEntry();
void SetCurrentDatabaseEntry(int position);

// Stores `name` (cut to 31 characters) as the current entry's name, saves the database and
// writes it into the selected row. Refuses an empty name or one that an entry already has
// (compared after cutting, case-sensitively, so two entries never share a stored name) with
// "Please enter another name.", and refuses
// when there is no current entry, so no other device's entry is ever renamed.
bool SetDeviceName(const std::string& name);

// Label editing of the selected row begins: scanning pauses and the row's entry becomes current
// (for an AV row, its AV entry).
void BeginRename();
// Label editing ends: scanning is restored; a cancelled edit changes nothing, a committed text
// (an empty one included) goes through SetDeviceName. Returns what SetDeviceName returned, false
// when cancelled.
bool EndRename(const std::string& editedText, bool cancelled);

}  // namespace qs
