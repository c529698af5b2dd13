// The HomePlug AV poll beside the HomePlug 1.0 scan cycle. Once a cycle, in the tick of the 1.0
// poll of phase 1, on every open adapter, a version request to the local-management address finds
// the AV local device behind it; the network information request to that device lists its
// stations with their TX and RX rates; a version request to each station not yet known gives its
// firmware. The requests go out without waiting, each as soon as the answer it needs has arrived,
// on the scan timer's ticks; the 1.0 phases, their frames and their timing stay as they are. At a
// cycle's end the networks age as the 1.0 devices do. An AV local device alone keeps the engine
// running (RestartEngine counts it as found) at the pace of a 1.0 network. Off at program start;
// the programs switch it on.
#pragma once

namespace qs {

void SetAvPolling(bool on);
bool AvPollingOn();

// One scan timer tick, after the waiting replies were taken: the requests that are due now.
void AvPollTick();
// The cycle's end: every station not listed in missesTillDrop cycles, and a local device that
// did not answer as long, is no longer present (its rates 0, its misses counted).
void AgeAvNetworks();
// The adapters were reopened: what the last cycle asked is forgotten (its answers are gone with
// the reopen), and the next tick asks again.
void RestartAvCycle();
// While the poll is on: asks every open adapter for its AV local device at once and waits up to
// 100 ms for the answers, returning early once every adapter answered. Whether an AV local
// device is present now; without the poll, false at once.
bool DetectAvLocalDevices();

}  // namespace qs
