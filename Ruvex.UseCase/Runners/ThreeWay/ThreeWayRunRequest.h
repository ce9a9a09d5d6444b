#pragma once
// What a three-way book or folder run compares and where it writes: the
// origin O and the two sides A and B derived from it (workbooks or folders,
// as the runner takes), the options, and the result folder; without one the
// run only compares. Both runners take it alike, beside their own settings.

#include <optional>
#include <string>

#include "Ruvex.Core/Comparison/ComparisonOptions.h"

namespace Ruvex::UseCase {

struct ThreeWayRunRequest {
  std::string O;
  std::string A;
  std::string B;
  Core::Comparison::ComparisonOptions Options;
  std::optional<std::string> OutputDir;
};

}  // namespace Ruvex::UseCase
