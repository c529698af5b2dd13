#include "engine/engine_records.h"

#include "adapter/adapter_link.h"

namespace qs {

namespace {

EngineState InitialEngineState() {
  EngineState state{};
  state.missesTillDrop = 3;
  return state;
}

// Made with the process rather than on first use, so the adapter layer has its table before
// anything opens an adapter (the probe program opens them without touching the engine).
EngineRecords g_records;

}  // namespace

EngineRecords::EngineRecords() : state(InitialEngineState()) {
  BindHostAdapterTable(&adapterTable);
}

void EngineRecords::Reset() {
  state = InitialEngineState();
  av = AvPollState{};
  AvNetworks().clear();
  trace = TraceHooks{};
  noLocalDevice = nullptr;
}

EngineRecords& Records() {
  return g_records;
}

EngineState& Engine() {
  return g_records.state;
}

void ResetEngineState() {
  g_records.state = InitialEngineState();
}

}  // namespace qs
