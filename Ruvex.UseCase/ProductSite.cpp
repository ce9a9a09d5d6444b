/*
 * Builds the shared site object on first use from two macros, which the build may define to
 * replace these defaults.
 */
#include "Ruvex.UseCase/ProductSite.h"

#ifndef RUVEX_PRODUCT_HOST
#define RUVEX_PRODUCT_HOST "ruvex.app"
#endif
#ifndef RUVEX_ERROR_REPORT_MARKER
#define RUVEX_ERROR_REPORT_MARKER "1"
#endif

namespace Ruvex::UseCase {

const ProductSite& ProductSite::Default() {
  static const ProductSite site{RUVEX_PRODUCT_HOST, RUVEX_ERROR_REPORT_MARKER};
  return site;
}

}  // namespace Ruvex::UseCase
