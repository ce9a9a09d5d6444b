/*
 * Checks that the comparison ID is taken from the last component of a result folder path and put
 * in front of a file name, and that other paths are refused with the parameter name and the
 * offending path in the message.
 */
#include <gtest/gtest.h>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Excel/Painting/OutputNaming.h"
#include "Ruvex.Localization/Loc.h"

namespace Ruvex::Excel {
namespace {

TEST(OutputNamingTest, IdOfResultFolders) {
  EXPECT_EQ(OutputNaming::IdOf("/work/20260101-120000-000-b4kz"), "b4kz");
  EXPECT_EQ(OutputNaming::IdOf("/work/20260101-120000-000-b4kz//"), "b4kz");
  EXPECT_EQ(OutputNaming::IdOf("20260101-120000-000-b4kz"), "b4kz");
  for (const char* bad : {"/work/results", "/work/20260101-120000-000-b4kz/sub", ""}) {
    try {
      OutputNaming::IdOf(bad);
      ADD_FAILURE() << bad;
    } catch (const Core::Common::ArgumentException& e) {
      EXPECT_EQ(e.ParamName(), "outputDir");
      EXPECT_EQ(e.Message(), std::string("出力先は結果フォルダ（<日時>-<比較ID>）でなければならない: '") + bad + "'");
    }
  }
}

TEST(OutputNamingTest, ReportFileNameAndWithId) {
  // The report name depends on the language, so it is set before the name is read.
  Localization::Loc::SetLanguage("en");
  EXPECT_EQ(OutputNaming::ReportFileName(), "report.xlsx");
  EXPECT_EQ(OutputNaming::WithId(OutputNaming::ReportFileName(), "b4kz"), "【b4kz】report.xlsx");
}

}  // namespace
}  // namespace Ruvex::Excel
