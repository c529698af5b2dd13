// Engine restart: close and reopen every adapter and find the local device behind each.
#pragma once

namespace qs {

bool RestartEngine();
bool DetectLocalDevices();
bool DetectHighSpeedDevices();
// Processes incoming replies for 100 ms; the result of the last pass.
bool DrainReplies();

}  // namespace qs
