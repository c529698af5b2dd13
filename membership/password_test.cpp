/*
 * Drives one password check through the path's callbacks, in the order setKey, record, reapply,
 * and keeps only the spelling and the outcome itself.
 */
#include "membership/password_test.h"

#include "crypto/password_variants.h"
#include "membership/local_key.h"
#include "membership/progress.h"

namespace qs {

PasswordTest TestPassword(const PasswordPath& path, const std::string& typed, const char* name,
                          bool addMode) {
  PasswordTest test;
  test.worked = typed;
  bool found = path.setKey(test.worked, nullptr, addMode);
  // Each variant is built from test.worked, so attempt 2 puts its dashes into the upper-case text;
  // attempt 3 sends nothing and only advances the progress.
  for (int attempt = 1; !found && attempt <= 3; ++attempt) {
    AdvanceProgress(1);
    test.retried = true;
    if (attempt == 3) break;
    const std::string variant =
        attempt == 1 ? UpperCasePassword(test.worked) : InsertPasswordDashes(test.worked);
    // A dashed spelling longer than a device password cannot be right.
    if (variant.size() > path.passwordMax) continue;
    test.worked = variant;
    if (variant != typed) found = path.setKey(test.worked, nullptr, addMode);
  }

  if (found) {
    AdvanceProgress(1);
    const std::string network = SelectedNetworkName();
    // The device is known by now, so an add passes false here as well; if this move fails, the
    // outcome stays NotFound.
    if (path.setKey(test.worked, network.c_str(), false))
      test.outcome = path.record(test.worked, name, addMode) ? PasswordOutcome::Recorded
                                                             : PasswordOutcome::NotRecorded;
  }

  AdvanceProgress(1);
  path.reapply();
  return test;
}

}  // namespace qs
