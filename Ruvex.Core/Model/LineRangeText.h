#pragma once
// Labels for runs of row or column indexes (1-3, 5, C-D) and for the gap
// between two lines (5|6), given the text of one index.

#include <functional>
#include <string>
#include <vector>

#include "Ruvex.Core/Common/RunList.h"

namespace Ruvex::Core::Model {

class LineRangeText {
 public:
  using Label = std::function<std::string(int)>;

  // Runs of consecutive indexes, in the given order, as "first-last" or "index".
  static std::vector<std::string> Labels(const std::vector<int>& indexes, const Label& label);
  static std::vector<std::string> LabelsOfRuns(const Common::RunList<int>& indexes, const Label& label);
  // The gap after line `index`; "|" + label(0) before the first line.
  static std::string Gap(int index, const Label& label);
};

}  // namespace Ruvex::Core::Model
