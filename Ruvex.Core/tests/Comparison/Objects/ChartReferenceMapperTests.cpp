#include <gtest/gtest.h>

#include "Ruvex.Core/Comparison/Objects/ChartReferenceMapper.h"

using namespace Ruvex::Core::Comparison;
using Ruvex::Core::Matching::Correspondence;
using Mapper = ChartReferenceMapper;

namespace {
struct Moved {
  int IndexA, IndexB;
};

// Rows 0..n-1 of A matched to B with `inserted` rows added on B above A row `at`.
std::vector<Correspondence> Inserted(int n, int at, int inserted) {
  std::vector<Correspondence> p;
  for (int a = 0; a < n; ++a) p.push_back({a, a < at ? a : a + inserted});
  return p;
}

std::shared_ptr<const Mapper::AxisMap> Identity(int n, int largest) {
  std::vector<std::pair<int, int>> m;
  for (int i = 0; i < n; ++i) m.emplace_back(i, i);
  return std::make_shared<const Mapper::AxisMap>(m, largest);
}

Mapper MapperOf(const std::string& nameA, const std::string& nameB, std::shared_ptr<const Mapper::AxisMap> rows) {
  return Mapper({{nameA, Mapper::SheetMap{nameB, std::move(rows), Identity(10, Mapper::LastColumn)}}});
}
}  // namespace

TEST(ChartReferenceMapper, MapsRowsInsertedAboveAndQuotesNamesThatNeedIt) {
  const auto rows = std::make_shared<const Mapper::AxisMap>(
      Mapper::AxisMap::From(Inserted(20, 1, 2), std::vector<Moved>{}, Mapper::LastRow));
  EXPECT_EQ(MapperOf("Sheet1", "Sheet1", rows).MapA("=Sheet1!$B$2:$B$13"), "=Sheet1!$B$4:$B$15");
  EXPECT_EQ(MapperOf("Sheet1", "Data 2024", rows).MapA("=Sheet1!$B$2:$B$13"), "='Data 2024'!$B$4:$B$15");
  // Sheet names are looked up ignoring case; B's side is only normalised.
  const auto m = MapperOf("Sheet1", "Sheet1", rows);
  EXPECT_EQ(m.MapA("=SHEET1!B2"), "=Sheet1!B4");
  EXPECT_EQ(m.NormalizeB("=Sheet1!B2"), "=Sheet1!B2");
  // Not on a mapped sheet, or without a sheet: normalised only.
  EXPECT_EQ(m.MapA("= 'Other'!b2 "), "=Other!B2");
  EXPECT_EQ(m.MapA("=$A$1"), "=$A$1");
}

TEST(ChartReferenceMapper, CanonicalFormAndTextsLeftAlone) {
  const Mapper& e = Mapper::Empty();
  struct Case {
    std::optional<std::string> in, out;
  } cases[] = {
      {"Sales", "Sales"},
      {std::nullopt, std::nullopt},
      {"='Sheet1'!a1", "=Sheet1!A1"},
      {"='A1'!A1", "='A1'!A1"},
      {"=R1C1!A1", "='R1C1'!A1"},
      {"=rc!A1", "='rc'!A1"},
      {"='My Sheet'!A1", "='My Sheet'!A1"},
      {"='It''s'!A1", "='It''s'!A1"},
      {"=_x.1!A1", "=_x.1!A1"},
      {"='1st'!A1", "='1st'!A1"},
      {"=データ!A1", "=データ!A1"},
      {"=(Sheet1!$A$1, Sheet1!$A$3)", "=(Sheet1!$A$1,Sheet1!$A$3)"},
      {"=(Sheet1!$A$1)", "=Sheet1!$A$1"},
      {"=[1]Sheet1!A1", "=[1]Sheet1!A1"},
      {"=Sheet1:Sheet3!A1", "=Sheet1:Sheet3!A1"},
      {"='Open!A1", "='Open!A1"},
      {"=Sheet1!A0", "=Sheet1!A0"},
      {"=Sheet1!A1:B2:C3", "=Sheet1!A1:B2:C3"},
      {"=Sheet1!ABCD1", "=Sheet1!ABCD1"},
      {"=Sheet1!A12345678", "=Sheet1!A12345678"},
      {"=SUM(Sheet1!A1:A3)", "=SUM(Sheet1!A1:A3)"},
      {"=", "="},
      {"=''!A1", "=''!A1"},
      {"=Sheet1!A1,", "=Sheet1!A1,"},
  };
  for (const auto& c : cases) EXPECT_EQ(e.NormalizeB(c.in), c.out) << c.in.value_or("(null)");
  EXPECT_EQ(e.MapA("=Sheet1!A1"), "=Sheet1!A1");
}

TEST(ChartReferenceMapper, UnmappedLinesShrinkOrStay) {
  // A rows 0..9; rows 3 and 4 have no partner; the rest keep their index.
  std::vector<Correspondence> p;
  for (int a = 0; a < 10; ++a) p.push_back(a == 3 || a == 4 ? Correspondence{a, -1} : Correspondence{a, a});
  const auto rows =
      std::make_shared<const Mapper::AxisMap>(Mapper::AxisMap::From(p, std::vector<Moved>{}, Mapper::LastRow));
  const auto m = MapperOf("S", "T", rows);
  EXPECT_EQ(m.MapA("=S!A4"), "=S!A4");        // inside the span, no partner: stays in A terms
  EXPECT_EQ(m.MapA("=S!A4:A8"), "=T!A6:A8");  // shrinks to its first mapped row
  EXPECT_EQ(m.MapA("=S!A4:A5"), "=S!A4:A5");  // no mapped row inside: unmapped
}

TEST(ChartReferenceMapper, OutsideTheMappedSpanShiftsWithinTheSheet) {
  // A rows 5..9 matched to B rows 2..6; row 7 moved to 900000.
  std::vector<Correspondence> p;
  for (int a = 5; a < 10; ++a) p.push_back(a == 7 ? Correspondence{a, -1} : Correspondence{a, a - 3});
  const Mapper::AxisMap map = Mapper::AxisMap::From(p, std::vector<Moved>{{7, 900000}}, Mapper::LastRow);
  EXPECT_EQ(map.Single(0), 0);  // above: never above the first row
  EXPECT_EQ(map.Single(4), 1);
  EXPECT_EQ(map.Single(7), 900000);
  EXPECT_EQ(map.Single(20), 17);
  EXPECT_EQ(map.Single(1048575), 1048572);
  const Mapper::AxisMap high({{0, 1048570}}, Mapper::LastRow);
  EXPECT_EQ(high.Single(100), Mapper::LastRow);  // never beyond the last row
  const Mapper::AxisMap none({}, Mapper::LastRow);
  EXPECT_FALSE(none.Single(3));
  EXPECT_FALSE(none.Range(0, 3));
  // The first mapping of an A index wins.
  const Mapper::AxisMap twice({{1, 5}, {1, 9}}, Mapper::LastRow);
  EXPECT_EQ(twice.Single(1), 5);
}

TEST(ChartReferenceMapper, SplitTopLevel) {
  EXPECT_EQ(*Mapper::SplitTopLevel("a,'b,c',d"), (std::vector<std::string>{"a", "'b,c'", "d"}));
  EXPECT_EQ(*Mapper::SplitTopLevel(""), (std::vector<std::string>{""}));
  EXPECT_EQ(*Mapper::SplitTopLevel("'it''s',x"), (std::vector<std::string>{"'it''s'", "x"}));
  EXPECT_FALSE(Mapper::SplitTopLevel("'open,x"));
}

TEST(ChartReferenceMapper, LongHostileTextsAreLinear) {
  // Long runs that would make a backtracking pattern slow stay cheap here.
  const std::string longName(200000, 'A');
  const std::string text = "=" + longName + "!" + std::string(100000, '$') + "A1";
  EXPECT_EQ(Mapper::Empty().NormalizeB(text), text);
  std::string many = "=(";
  for (int i = 0; i < 20000; ++i) many += "Sheet1!A1,";
  many += "Sheet1!A1)";
  EXPECT_EQ(Mapper::Empty().NormalizeB(many)->size(), many.size());
}
