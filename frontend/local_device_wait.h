// Waiting for a local device, for a program that keeps running on a computer where the adapter
// is not (yet) there: unplugged, its interface missing, or switched off.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "frontend/startup.h"

namespace qs {

// How often a waiting program opens the adapters again and asks for a local device.
constexpr uint32_t kLocalDeviceRetryMs = 10000;

// Opens the adapters and asks for a local device every `retryMs` (on the current clock) until
// one answers (true; the adapters are then open as after a successful engine restart) or `stop`
// returns true (false). `tell` hears why it waits: at the start and whenever the reason changes.
bool WaitForLocalDevice(const StartupOptions& options, uint32_t retryMs,
                        const std::function<bool()>& stop,
                        const std::function<void(const std::string& why)>& tell);

}  // namespace qs
