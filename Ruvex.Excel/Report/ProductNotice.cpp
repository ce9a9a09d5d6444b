/*
 * Joins the home page address once, on first use, with a host the build can define beforehand.
 */
#include "Ruvex.Excel/Report/ProductNotice.h"

#ifndef RUVEX_PRODUCT_HOST
#define RUVEX_PRODUCT_HOST "ruvex.app"
#endif

namespace Ruvex::Excel::Report::ProductNotice {

const std::string& HomePage() {
  static const std::string page = std::string("https://") + RUVEX_PRODUCT_HOST + "/";
  return page;
}

}  // namespace Ruvex::Excel::Report::ProductNotice
