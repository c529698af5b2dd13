// The simulator's JSON network description (`--simulate=...`, `quillstream-sim --config`): any text
// is either refused with a message or read into a network whose JSON form reads back to the same
// network.
#include <cstddef>
#include <cstdint>
#include <string>

#include "sim/sim_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  qs::SimConfig config;
  std::string error;
  if (!qs::ParseSimConfig(text, config, error)) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  const std::string formatted = qs::FormatSimConfig(config);
  qs::SimConfig again;
  if (!qs::ParseSimConfig(formatted, again, error)) __builtin_trap();
  if (qs::FormatSimConfig(again) != formatted) __builtin_trap();
  return 0;
}
