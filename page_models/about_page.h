// The About page's one preference: AutoScan, which lets the scan cycle run on its own. A change
// lasts for the run; the branding profile file is never written.
#pragma once

namespace qs {

// Whether the AutoScan box shows ticked: for any non-zero autoScan, as the profile means it.
bool AutoScanTicked();

// A click on the box: autoScan becomes 1 when it was 0 and 0 otherwise, and the scanning gate
// follows at once.
void ToggleAutoScan();

}  // namespace qs
