/*
 * Keeps one process-wide reader in a function-local static, created empty on first use; the setter
 * and the query both reach it through Reader().
 */
#include "desktop/history/device_history_reader.h"

namespace qs {

namespace {

DeviceHistoryReader& Reader() {
  static DeviceHistoryReader reader;
  return reader;
}

}  // namespace

void SetDeviceHistoryReader(DeviceHistoryReader reader) {
  Reader() = std::move(reader);
}

DevicePoints ReadDeviceHistory(const MacAddress& device, int64_t sinceMs, int64_t untilMs) {
  return Reader() ? Reader()(device, sinceMs, untilMs) : std::vector<HistoryPoint>{};
}

}  // namespace qs
