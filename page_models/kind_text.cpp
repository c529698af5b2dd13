/*
 * Turns a local device's kind code, or its family and adapter position, into display text.
 */
#include "page_models/kind_text.h"

#include "engine/model/records.h"

namespace qs {

const char* KindTextOf(int localKind) {
  static const char* const kTexts[] = {"Adapter", "USB", " High Speed", "Ethernet",
                                       "Powerline device"};
  if (localKind < 0 || localKind > 4) return kTexts[0];
  return kTexts[localKind];
}

const char* KindText(int position) {
  // A position outside the adapter array is answered with the text of code 0, before the array is
  // read.
  if (position < 0 || position >= kMaxAdapters) return KindTextOf(0);
  return KindTextOf(Engine().adapters[position].localKind);
}

const char* LocalKindText(DeviceFamily family, int position) {
  return family == DeviceFamily::HomePlugAv ? kAvKindText : KindText(position);
}

}  // namespace qs
