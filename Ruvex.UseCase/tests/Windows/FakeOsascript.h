#pragma once
// Drives tests/fakes/osascript: writes its answer table and reads back what it
// was asked.

#include <string>
#include <vector>

#include "Ruvex.UseCase/Windows/MacWindowPlatform.h"
#include "Ruvex.UseCase/tests/ProcessTestSupport.h"
#include "Ruvex.UseCase/tests/TestSupport.h"

namespace Ruvex::UseCase::Testing {

class FakeOsascript {
 public:
  FakeOsascript();

  // Answers requests matching `glob` from their `from`-th identical call on.
  // `code` is an exit code or "hang"; `answer` may hold \n escapes.
  FakeOsascript& Rule(const std::string& glob, const std::string& answer, const std::string& code = "0", int from = 1);
  // A desktop with one 1512 x 982 screen (950 visible below a 32-point menu
  // bar), Excel as every file's running application, windows that report
  // bounds and accept new ones.
  FakeOsascript& Desktop(double screenWidth = 1512);

  MacWindowOptions Options() const;

  // kind|value|... per call, in order.
  std::vector<std::string> Requests() const;
  // Requests starting with `prefix`.
  std::vector<std::string> Requests(const std::string& prefix) const;
  // Arguments of every call.
  std::vector<std::vector<std::string>> Calls() const;
  // Ids of the fake and its child for each call told to hang.
  std::vector<std::pair<int, int>> Hung() const;
  std::vector<std::vector<std::string>> OpenerCalls() const;

  const TempFolder& Folder() const { return dir_; }

 private:
  TempFolder dir_;
};

}  // namespace Ruvex::UseCase::Testing
