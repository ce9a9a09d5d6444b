#pragma once
// Where a run's progress stands when each of its steps ends. Reading takes a
// little of the bar, though deriving a protected workbook's key can take
// seconds (three workbooks read take twice as much); comparing is the bulk of
// the work; painting the copies ends just short of the end, and writing the
// report workbook fills the rest. A folder run's files fill the bar up to
// FilesCompared at most, so that it stands short of the end until the tree
// report is written.

namespace Ruvex::UseCase {

struct RunProgress {
  static constexpr double Read = 0.05;
  static constexpr double ReadThreeWay = 0.1;
  static constexpr double Compared = 0.9;
  static constexpr double Painted = 0.97;
  static constexpr double FilesCompared = 0.99;
};

}  // namespace Ruvex::UseCase
