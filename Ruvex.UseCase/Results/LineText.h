#pragma once
// One result line as a user reads it, with the row part a program reads;
// heading lines carry no row part.

#include <optional>
#include <ostream>
#include <string>

#include "Ruvex.UseCase/Results/RowPart.h"

namespace Ruvex::UseCase {

struct LineText {
  std::string Text;
  std::optional<RowPart> Row;

  const std::string& ToString() const noexcept { return Text; }
  friend bool operator==(const LineText&, const LineText&) = default;
  friend std::ostream& operator<<(std::ostream& os, const LineText& line) { return os << line.Text; }
};

}  // namespace Ruvex::UseCase
