#pragma once
// The application version text that log entries, error reports, the window
// title and the update check use: "2.0.0+<revision>" for a build from a clone.

#include <string>
#include <string_view>

namespace Ruvex::UseCase::Diagnostics {

class AppVersion {
 public:
  // Resolve(), computed once.
  static const std::string& Current();
  static std::string Resolve();
  // The informational version stamped into this build ("2.0.0+<revision>"); empty when none was.
  static std::string_view Informational();
  // The informational version when it is not empty, else the four-part number, else "1.0.0".
  static std::string ResolveFrom(std::string_view informational, std::string_view fourPartNumber);
};

}  // namespace Ruvex::UseCase::Diagnostics
