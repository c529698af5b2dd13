/*
 * Holds the one PageModels object, built at the first Pages() call.
 */
#include "page_models/page_models.h"

namespace qs {

PageModels& Pages() {
  static PageModels models;
  return models;
}

}  // namespace qs
