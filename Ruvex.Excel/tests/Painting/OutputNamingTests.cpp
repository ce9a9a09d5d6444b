/*
 * Checks the names of painted workbooks and the jobs planned from them, along with the view and
 * reveal settings that go with painting. The ID read from the result folder's name ends up as a
 * prefix on each planned output, so one folder constant serves both the naming and the planning
 * tests. Planning yields two jobs, or one merged job when both sides are the same book and no side
 * folders are given.
 */
#include <gtest/gtest.h>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Excel/Painting/OutputNaming.h"
#include "Ruvex.Excel/Painting/Planning/PaintJobPlanner.h"
#include "Ruvex.Excel/Painting/Planning/PaintRevealSpec.h"
#include "Ruvex.Excel/Painting/Planning/PaintViewSpec.h"
#include "Ruvex.Excel/tests/Painting/PaintTestSupport.h"

namespace Ruvex::Excel {
namespace {

using PaintTesting::PlansOf;

const std::string kDir = "/work/results/20250131-142501-007-3kq9";

TEST(OutputNamingTests, NamesCarryTheComparisonIdOfTheResultFolder) {
  EXPECT_EQ(OutputNaming::IdOf(kDir), "3kq9");
  EXPECT_EQ(OutputNaming::IdOf(kDir + "//"), "3kq9");
  EXPECT_EQ(OutputNaming::WithId("book.xlsx", "3kq9"), "【3kq9】book.xlsx");
  try {
    OutputNaming::IdOf("/work/results/plain");
    FAIL();
  } catch (const Core::Common::ArgumentException& e) {
    EXPECT_EQ(e.ParamName(), "outputDir");
    EXPECT_EQ(e.Message(), "出力先は結果フォルダ（<日時>-<比較ID>）でなければならない: '/work/results/plain'");
  }
  EXPECT_TRUE(OutputNaming::IsReportFileName(OutputNaming::ReportFileName()));
  // Report names match in either language and regardless of case, but the extension must be xlsx.
  // A painted report gets a mark that keeps it apart from the report itself, while other books
  // keep their name.
  for (const char* report : {"REPORT.XLSX", "比較結果.xlsx", "report.xlsx"}) {
    EXPECT_TRUE(OutputNaming::IsReportFileName(report)) << report;
    EXPECT_EQ(OutputNaming::SameBookPaintedName(report), std::string("【AB】") + report);
  }
  EXPECT_FALSE(OutputNaming::IsReportFileName("report.xlsm"));
  EXPECT_EQ(OutputNaming::SameBookPaintedName("book.xlsx"), "book.xlsx");
}

TEST(OutputNamingTests, JobsForTwoBooksOneBookAndSideFolders) {
  auto planA = std::make_shared<SheetPaintPlan>();
  planA->HasDiff = true;
  auto planB = std::make_shared<SheetPaintPlan>();
  auto plansA = PlansOf({{"S", planA}, {"OnlyA", planA}});
  auto plansB = PlansOf({{"S", planB}, {"OnlyB", planB}});

  auto two = PaintJobPlanner::Plan("/in/a.xlsx", plansA, "/in/b.xlsx", plansB, kDir);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0], (PaintJob{"/in/a.xlsx", kDir + "/【3kq9】【A】a.xlsx", plansA}));
  EXPECT_EQ(two[1], (PaintJob{"/in/b.xlsx", kDir + "/【3kq9】【B】b.xlsx", plansB}));

  // Both paths name one file once `..` is resolved, so a single job without a side mark covers
  // them. Its three plans are S, OnlyA and OnlyB.
  auto one = PaintJobPlanner::Plan("/in/../in/a.xlsx", plansA, "/in/a.xlsx", plansB, kDir);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].OutputPath, kDir + "/【3kq9】a.xlsx");
  EXPECT_EQ(one[0].Plans->size(), 3u);
  EXPECT_EQ(one[0].Plans->at("S"), planA);  // A's plan wins

  // Separate folders per side bring back two jobs even for one book. The given prefixes replace
  // the side marks and come after the ID.
  auto spec = PaintOutputSpec{"/out/A", "x_", "/out/B", "y_"};
  auto sided = PaintJobPlanner::Plan("/in/a.xlsx", plansA, "/in/a.xlsx", plansB, kDir, spec);
  ASSERT_EQ(sided.size(), 2u);
  EXPECT_EQ(sided[0].OutputPath, "/out/A/【3kq9】x_a.xlsx");
  EXPECT_EQ(sided[1].OutputPath, "/out/B/【3kq9】y_a.xlsx");

  // The overload for one sheet per side wraps each plan under its own sheet name. A null plan is
  // refused, as is a folder without an ID.
  auto single = PaintJobPlanner::Plan("/in/a.xlsx", "S1", planA, "/in/b.xlsx", "S2", planB, kDir);
  ASSERT_EQ(single.size(), 2u);
  EXPECT_EQ(single[1].Plans->at("S2"), planB);
  EXPECT_THROW(PaintJobPlanner::Plan("/in/a.xlsx", "S1", nullptr, "/in/b.xlsx", "S2", planB, kDir),
               Core::Common::ArgumentNullException);
  EXPECT_THROW(PaintJobPlanner::Plan("/in/a.xlsx", plansA, "/in/b.xlsx", plansB, "/not/a/result"),
               Core::Common::ArgumentException);
}

TEST(OutputNamingTests, ViewAndRevealSpecs) {
  EXPECT_FALSE(PaintViewSpec::Default().ResetViews);
  PaintViewSpec reset = PaintViewSpec::Reset({});
  EXPECT_TRUE(reset.ResetViews);
  EXPECT_TRUE(reset.PreferredActiveSheets.empty());
  // The order of preference is kept as given, not sorted.
  EXPECT_EQ(*PaintViewSpec::Reset({"b", "a"}).PreferredActiveSheets, (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(PaintRevealSpec::Tidy(), (PaintRevealSpec{true, 9.0, 1.75}));
  EXPECT_EQ(PaintRevealSpec::None(), (PaintRevealSpec{false, 0, 0}));
}

}  // namespace
}  // namespace Ruvex::Excel

// An ID prefix is exactly four characters from the ID alphabet: three or five characters, or an
// `a` among them, leave the name untouched. Only the leading ID goes, so a side mark behind it
// stays.
TEST(OutputNamingTests, WithoutIdDropsOnlyAnIssuedIdPrefix) {
  using Ruvex::Excel::OutputNaming;
  EXPECT_EQ(OutputNaming::WithoutId("【3kq9】【A】book.xlsx"), "【A】book.xlsx");
  EXPECT_EQ(OutputNaming::WithoutId("【3kq9】"), "");
  for (const char* kept :
       {"【3kq】book.xlsx", "【3kq99】book.xlsx", "【3kqa】book.xlsx", "【A】book.xlsx", "book.xlsx", ""})
    EXPECT_EQ(OutputNaming::WithoutId(kept), kept);
}
