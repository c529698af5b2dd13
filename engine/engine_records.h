// The owner of the engine's records: the engine state (adapters, device tables, scan settings and
// the refresh routine), the AV poll's records, the view of its adapters that the adapter layer
// fills in, and the routines the layers above lend the engine for its upward events. Touched only
// on the engine thread.
#pragma once

#include <functional>

#include "adapter/host_adapter.h"
#include "engine/av_poll_state.h"
#include "engine/engine_hooks.h"
#include "engine/model/records.h"

namespace qs {

// The engine's adapter records as the adapter layer sees them: handles, names, MACs, traffic.
class EngineAdapterTable final : public HostAdapterTable {
 public:
  explicit EngineAdapterTable(EngineState& state) : state_(state) {}
  int32_t& Count() override { return state_.adapterCount; }
  HostAdapter& At(int position) override { return state_.adapters[position]; }

 private:
  EngineState& state_;
};

struct EngineRecords {
  // Binds the adapter table to the adapter layer.
  EngineRecords();
  EngineRecords(const EngineRecords&) = delete;
  EngineRecords& operator=(const EngineRecords&) = delete;

  // The engine state and the AV poll at their program-start values; no upward routine installed.
  void Reset();

  EngineState state;
  AvPollState av;
  EngineAdapterTable adapterTable{state};
  TraceHooks trace;
  std::function<void()> noLocalDevice;
};

// The process's one set of engine records.
EngineRecords& Records();

}  // namespace qs
