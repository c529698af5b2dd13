/*
 * Each round checks the adapters and restarts the engine to find a local device; failing that, it
 * reports a changed reason and sleeps in short slices.
 */
#include "frontend/local_device_wait.h"

#include <algorithm>

#include "adapter/adapter_link.h"
#include "engine/detection.h"
#include "engine/model/device_model.h"
#include "frontend/adapter_check.h"
#include "platform/clock.h"
#include "protocol/field_text.h"

namespace qs {

namespace {

// Stop is asked at least this often while waiting.
constexpr uint32_t kStopCheckMs = 500;

std::string OpenedInterfaces() {
  std::string names;
  const EngineState& engine = Engine();
  for (int i = 0; i < engine.adapterCount; ++i)
    names += (names.empty() ? "" : ", ") + FieldText(engine.adapters[i].name);
  return names;
}

}  // namespace

bool WaitForLocalDevice(const StartupOptions& options, uint32_t retryMs,
                        const std::function<bool()>& stop,
                        const std::function<void(const std::string& why)>& tell) {
  std::string told;
  for (;;) {
    const AdapterCheck check = CheckAdapters(options);
    std::string why = check.problem;
    if (check.access == AdapterAccess::Open) {
      if (RestartEngine()) return true;
      why = "No local device answered on " + OpenedInterfaces() +
            ": check the cable between the interface and the powerline adapter, and that the "
            "adapter is plugged in.";
      // Closed only after the text is built, because OpenedInterfaces reads the engine's adapter
      // records.
      CloseAllAdapters();
    }
    // An unchanged reason stays quiet, so endless retries don't repeat the same message.
    if (why != told) {
      tell(why);
      told = why;
    }
    // With retryMs 1200 the sleeps are 500, 500 and 200 ms.
    for (uint32_t waited = 0; waited < retryMs; waited += kStopCheckMs) {
      if (stop()) return false;
      Sleep(std::min(kStopCheckMs, retryMs - waited));
    }
    // Catches a stop during the last sleep; with retryMs 0 it is the only check.
    if (stop()) return false;
  }
}

}  // namespace qs
