#pragma once
// On which sheet each tidied painted copy opens: the sheets with differences
// first, so the user lands on one; the B copy of a two-way run prefers the
// partner of the sheet the A copy opened on, so both windows show one pair.
// Without tidying there is no chooser and copies keep their own views.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Ruvex.Core/Comparison/Books/BookComparison.h"
#include "Ruvex.UseCase/Runners/RunnerScaffold.h"

namespace Ruvex::UseCase {

class PaintViewPlanner {
 public:
  using NameList = std::vector<std::optional<std::string>>;

  // Side index 0 is the A copy, any other the B copy. Throws
  // ArgumentNullException naming "comparison" for none, also when reset is off.
  static std::optional<RunnerScaffold::ViewChooser> ForBook(bool reset,
                                                            const Core::Comparison::BookComparison::Ptr& comparison);
  // Side index 0 is the O copy, 1 the A copy, 2 the B copy (clamped); each
  // opens on its own sheets with differences first. Same argument rule.
  static std::optional<RunnerScaffold::ViewChooser> ForThreeWay(
      bool reset, const Core::Comparison::ThreeWay::ThreeWayBookComparison::Ptr& comparison);
  // Every name once, at its first place; absent names left out.
  static std::vector<std::string> Distinct(std::span<const NameList> sequences);
};

}  // namespace Ruvex::UseCase
