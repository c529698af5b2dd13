/*
 * Builds alternative spellings of a password on a copy.
 */
#include "crypto/password_variants.h"

namespace qs {

std::string UpperCasePassword(const std::string& text) {
  std::string upper = text;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

std::string InsertPasswordDashes(const std::string& text) {
  std::string dashed = text;
  // Each index counts the dashes before it: ABCDEFGHJKLM becomes ABCD-EFGH-JKLM, whose length 14
  // stops the last step.
  for (size_t index : {4u, 9u, 14u})
    if (index < dashed.size() && dashed[index] != '-') dashed.insert(index, 1, '-');
  return dashed;
}

}  // namespace qs
