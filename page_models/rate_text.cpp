/*
 * Formats a rate; only an exact zero gives "?", so 0.001 reads "0.00".
 */
#include "page_models/rate_text.h"

#include <cstdio>

namespace qs {

std::string RateText(double rateMbps) {
  if (rateMbps == 0.0) return "?";
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", rateMbps);
  return text;
}

}  // namespace qs
