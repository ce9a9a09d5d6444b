#pragma once
// Tells the failures that are the user's or the environment's doing (a file
// that is locked, missing or not accessible, a full disk, a cancelled
// operation, a workbook that cannot be opened) from those worth a report.

#include <exception>

namespace Ruvex::UseCase::Telemetry {

class FailureClassifier {
 public:
  // Throws std::invalid_argument naming "exception" when there is no failure.
  static bool IsUserSide(const std::exception_ptr& exception);
};

}  // namespace Ruvex::UseCase::Telemetry
