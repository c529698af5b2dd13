// Builds the pages' snapshot from the page models. Runs on the engine thread.
#pragma once

#include <cstdint>

#include "desktop/engine_host/page_snapshot.h"

namespace qs {

PageSnapshot TakePageSnapshot(uint64_t layoutGeneration);

}  // namespace qs
