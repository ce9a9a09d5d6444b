// One product site for every part that names it: the reports' notice link
// goes where the programs send error reports and look for updates.

#include <gtest/gtest.h>

#include "Ruvex.Excel/Report/ProductNotice.h"
#include "Ruvex.UseCase/ProductSite.h"

using Ruvex::UseCase::ProductSite;

TEST(ProductSite, ReportNoticeLinksToTheSiteTheProgramsUse) {
  EXPECT_EQ(Ruvex::Excel::Report::ProductNotice::HomePage(), ProductSite::Default().TopPage());
}
