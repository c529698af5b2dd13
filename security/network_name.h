// The rule a network name must meet before any key is derived from it: 4 to 24 characters with
// codes 32 to 127. Rejections are explained by one diagnostic line on standard output.
#pragma once

namespace qs {

// 1 when `text` is acceptable as a network name, else 0 (nullptr counts as no text at all).
int CheckNetworkName(const char* text);

}  // namespace qs
