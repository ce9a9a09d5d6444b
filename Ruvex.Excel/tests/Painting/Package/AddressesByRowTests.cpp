#include "Ruvex.Excel/Painting/Package/AddressesByRow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Ruvex.Core/Model/A1.h"

namespace Ruvex::Excel {
namespace {
namespace addresses_by_row {

using Core::Model::A1;

// The form the painter had before: the parsed columns of each row, and the
// set itself to confirm a text.
struct Straightforward {
  explicit Straightforward(const TextSet& set) : Set(set) {
    for (const std::string& address : *set) {
      A1::Position p;
      if (A1::TryParse(address, p)) Columns[p.first].insert(p.second);
    }
  }
  bool Holds(int row, int column, std::string_view address) const {
    auto it = Columns.find(row);
    return it != Columns.end() && it->second.contains(column) && Set->contains(address);
  }
  TextSet Set;
  std::map<int, std::set<int>> Columns;
};

TEST(AddressesByRowTests, AgreesWithTheParsedSetForEveryFormOfAddress) {
  const std::vector<TextSet> plans = {
      TextSet(),
      TextSet({"A1"}),
      TextSet({"B1", "C3", "E4", "a1", "A2"}),
      // Two texts of one position, texts that are no address, rows past any row table.
      TextSet({"$A$1", "A1", "b2", "B2", "foo", "", "A0", "1A", "C3000000", "XFD1048576", "AA10", "Z10"}),
      // Only other forms of the positions the sheet writes.
      TextSet({"$B$2", "c3", "$D4"}),
  };
  const std::vector<int> rows = {-1, 0, 1, 2, 3, 9, 1048575, 2999999};
  const std::vector<int> columns = {-1, 0, 1, 2, 3, 25, 26, 16383};
  for (const TextSet& plan : plans) {
    SCOPED_TRACE(::testing::PrintToString(std::vector<std::string>(plan.begin(), plan.end())));
    const Straightforward old(plan);
    const AddressesByRow index(plan);

    std::vector<int> oldRows;
    for (const auto& [row, held] : old.Columns) oldRows.push_back(row);
    EXPECT_EQ(index.Rows(), oldRows);

    // Rows asked in order (as a sheet is walked) and out of order share one hint.
    std::vector<int> asked = rows;
    asked.insert(asked.end(), rows.rbegin(), rows.rend());
    std::size_t hint = 0;
    for (int row : asked) {
      const AddressesByRow::Cells cells = index.Find(row, hint);
      auto it = old.Columns.find(row);
      EXPECT_EQ(cells.empty(), it == old.Columns.end()) << row;
      std::vector<int> unique(cells.Columns().begin(), cells.Columns().end());
      unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
      EXPECT_EQ(unique,
                it == old.Columns.end() ? std::vector<int>() : std::vector<int>(it->second.begin(), it->second.end()));
      for (int column : columns) {
        std::vector<std::string> forms(plan.begin(), plan.end());
        if (row >= 0 && column >= 0) {
          const std::string a1 = A1::ToAddress(row, column);
          std::string lower = a1;
          std::transform(lower.begin(), lower.end(), lower.begin(),
                         [](char c) { return static_cast<char>(std::tolower(c)); });
          const std::string digits = a1.substr(A1::ColumnToLetters(column).size());
          forms.insert(forms.end(), {a1, lower, "$" + A1::ColumnToLetters(column) + "$" + digits});
        }
        for (const std::string& address : forms) {
          EXPECT_EQ(cells.Holds(column, address, plan), old.Holds(row, column, address))
              << row << "," << column << " " << address;
        }
      }
    }
  }
}

}  // namespace addresses_by_row
}  // namespace
}  // namespace Ruvex::Excel
