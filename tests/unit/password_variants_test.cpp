#include "crypto/password_variants.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

TEST(PasswordVariantsTest, InsertPasswordDashes) {
  const struct {
    const char* typed;
    const char* dashed;
  } cases[] = {
      {"RGQXLTHFQPHRNIDX", "RGQX-LTHF-QPHR-NIDX"},     // 16 characters: four groups of four
      {"RGQX-LTHF-QPHR-NIDX", "RGQX-LTHF-QPHR-NIDX"},  // dashes in place stay
      {"RGQX-LTHFQPHR-NIDX", "RGQX-LTHF-QPHR-NIDX"},   // a missing one is filled in
      {"RGQXLTHF-QPHRNIDX", "RGQX-LTHF-QPHR-NIDX"},    // position 10 after the first insertion
      {"ABCDEFGHIJKL", "ABCD-EFGH-IJKL"},              // nothing appended behind the end
      {"ABCDE", "ABCD-E"},
      {"ABCD", "ABCD"},
      {"ABC", "ABC"},
      {"ABCDEFGHIJKLMNOPQRSTU", "ABCD-EFGH-IJKL-MNOPQRSTU"},    // 21 characters become 24
      {"ABCDEFGHIJKLMNOPQRSTUV", "ABCD-EFGH-IJKL-MNOPQRSTUV"},  // 22 become 25
      {"----", "----"},
  };
  for (const auto& c : cases) EXPECT_EQ(InsertPasswordDashes(c.typed), c.dashed) << c.typed;
}

TEST(PasswordVariantsTest, UpperCaseChangesOnlyLettersAToZ) {
  EXPECT_EQ(UpperCasePassword("rgqx-lthf-qphr-nid9"), "RGQX-LTHF-QPHR-NID9");
  EXPECT_EQ(UpperCasePassword("\xE9t\xE9-Ab{z}"), "\xE9T\xE9-AB{Z}");
}

}  // namespace
}  // namespace qs
