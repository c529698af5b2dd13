// The AV networks as the poll keeps them: one per interface asked, created on first use and reused
// for a newly seen interface once all eight are taken by interfaces that are not open now; each
// with the progress of its cycle.
#pragma once

#include "engine/av_poll_state.h"

namespace qs {

// The network of open adapter `position`, created when none was asked there before.
AvNetwork& AvNetworkFor(int position);
// What the network at `network` (one of AvNetworks()) was asked and answered this cycle.
AvCycleProgress& ProgressOf(const AvNetwork& network);

}  // namespace qs
