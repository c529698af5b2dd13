// The one reset of the process's state, for tests and for a front end that starts over. Every
// owner goes back to program start: the platform services (the process's own clock, timers and
// notice, the default tick loop emptied, the host's own facts), the adapter layer (no backend),
// the engine's records (no upward routines installed), the membership state, the trace logs (the
// scan log closed), the store and the page models (no list view). Then the start-up step's part
// before any database: the default branding profile, the device list sorted ascending on its first
// sort column. The instance lock, if held, stays held.
#pragma once

namespace qs {

void ResetProcessState();

// Makes every owner above exist now. An exit handler registered afterwards runs before they are
// destroyed (exit() destroys objects in the reverse order of their making and its handlers'
// registration), so a handler that waits for the engine thread never lets that thread read a
// destroyed owner.
void MakeProcessState();

}  // namespace qs
