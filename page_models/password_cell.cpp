#include "page_models/password_cell.h"

#include <cstring>

namespace qs {

std::string PasswordCellText(const char* stored) {
  std::string text(stored);
  size_t keep = 0;
  if (text.rfind(kPasswordCheckPrefix, 0) == 0)
    keep = std::strlen(kPasswordCheckPrefix);
  else if (text.rfind(kPasswordNotPrefix, 0) == 0)
    keep = std::strlen(kPasswordNotPrefix);
  return text.substr(0, keep) + std::string(text.size() - keep, '*');
}

}  // namespace qs
