/*
 * Builds the state on the first call; later calls share it.
 */
#include "membership/membership_state.h"

namespace qs {

MembershipState& Membership() {
  static MembershipState state;
  return state;
}

}  // namespace qs
