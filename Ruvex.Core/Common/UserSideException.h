#pragma once
// Base of every failure whose message the user must see unchanged (unreadable
// workbooks, invalid pins). The message is already localised and formatted.

#include <stdexcept>
#include <string>

namespace Ruvex::Core::Common {

class UserSideException : public std::runtime_error {
 public:
  // `reportable`: shown to the user as theirs, yet still worth an error report,
  // because the program itself may be at fault (a malformed workbook part).
  explicit UserSideException(const std::string& message, bool reportable = false)
      : std::runtime_error(message), reportable_(reportable) {}

  bool Reportable() const noexcept { return reportable_; }

 private:
  bool reportable_ = false;
};

}  // namespace Ruvex::Core::Common
