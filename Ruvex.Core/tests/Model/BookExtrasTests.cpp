/*
 * Checks the value types for what a workbook holds besides its cells: defined names, macro modules
 * and queries. Defined names compare by their fields, while the lists in BookExtras and the lines
 * of a module compare by identity.
 */
#include <gtest/gtest.h>

#include "Ruvex.Core/Model/BookExtras.h"

using namespace Ruvex::Core::Model;

TEST(DefinedName, QualifiedNameAndUnreadable) {
  const DefinedName local{"Total", "Data", "Data!$A$1", false, false};
  EXPECT_EQ(local.QualifiedName(), "Data!Total");
  EXPECT_EQ((DefinedName{"Total", std::nullopt, "1", false, false}).QualifiedName(), "Total");
  EXPECT_TRUE((DefinedName{"x", "S", "", false, true}).Unreadable());
  EXPECT_NE(local, (DefinedName{"Total", "Data", "Data!$A$1", false, true}));
}

// The leading underscore and the dot belong to the prefix: "_xlws." alone is reserved, "_xlnm" and
// "xlnm.Print_Area" are not.
TEST(DefinedName, ReservedPrefixesIgnoreAsciiCase) {
  for (const char* name : {"_xlfn.XLOOKUP", "_XlChart.0", "_XLNM.Print_Area", "_xlws.", "_xlpm.x"})
    EXPECT_TRUE(DefinedName::IsReserved(name)) << name;
  for (const char* name : {"xlnm.Print_Area", "_xlnm", "_xlchart", "", "Total"})
    EXPECT_FALSE(DefinedName::IsReserved(name)) << name;
}

// A copy equals its source because both point to the same lists; a new list makes them differ even
// though both are empty. Likewise m1 and m2 have the same text but separate lines, so only a
// module built from m1.SharedLines() equals m1.
TEST(BookExtras, FlagsAndIdentityEquality) {
  BookExtras extras;
  extras.Names = std::make_shared<const std::vector<DefinedName>>();
  extras.Modules = std::make_shared<const std::vector<VbaModule>>();
  extras.QueriesUnreadable = true;
  EXPECT_TRUE(extras.AnyUnreadable());
  BookExtras copy = extras;
  EXPECT_EQ(copy, extras);
  copy.Names = std::make_shared<const std::vector<DefinedName>>();
  EXPECT_NE(copy, extras);

  const VbaModule m1("Module1", VbaModuleKind::Standard, std::vector<std::string>{"Sub X()", "End Sub"});
  const VbaModule m2("Module1", VbaModuleKind::Standard, std::vector<std::string>{"Sub X()", "End Sub"});
  EXPECT_NE(m1, m2);
  EXPECT_EQ(m1, VbaModule("Module1", VbaModuleKind::Standard, m1.SharedLines()));
  const ICodeUnit& unit = m1;
  EXPECT_EQ(unit.Lines().size(), 2u);
  EXPECT_EQ(PowerQuery("Q", std::vector<std::string>{"let"}).Name(), "Q");
}
