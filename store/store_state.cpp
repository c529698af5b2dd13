/*
 * Creates the store on the first Store() call, its database starting from InitialDatabase().
 */
#include "store/store_state.h"

namespace qs {

DeviceDatabase InitialDatabase() {
  DeviceDatabase db{};
  for (int i = 0; i < kListColumns; ++i) {
    db.columnOrder[i] = i;
    db.columnWidths[i] = -2;
  }
  return db;
}

StoreState& Store() {
  static StoreState store;
  return store;
}

}  // namespace qs
