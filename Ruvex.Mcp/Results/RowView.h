#pragma once
// One result row as the assistant reads it: kind, path, the sides, the mark
// and the mark's display text.

#include <optional>
#include <string>
#include <vector>

#include "Ruvex.Mcp/Results/MarkView.h"
#include "Ruvex.UseCase/Results/ComparisonRow.h"

namespace Ruvex::Mcp::Results {

struct RowView {
  std::string kind = {};
  std::string path = {};
  std::optional<UseCase::RowSide> o = {};  // three-way rows only
  std::optional<UseCase::RowSide> a = {};
  std::optional<UseCase::RowSide> b = {};
  MarkView mark = {};
  std::string markText = {};
  std::optional<std::vector<std::string>> unreadable = {};
  std::optional<std::string> error = {};

  // The row with its mark's view; `markText` is the mark as the command line shows it.
  // Throws std::invalid_argument naming "row" when the row has no mark.
  static RowView From(const UseCase::ComparisonRow& row, std::string markText);

  friend bool operator==(const RowView&, const RowView&) = default;
};

}  // namespace Ruvex::Mcp::Results
