#pragma once
// Base of every failure whose message the user must see unchanged (unreadable
// workbooks, invalid pins). The message is already localised and formatted.
// It may carry the failure that caused it, and may ask to be reported although
// it is the user's: a workbook part the reader could not parse may as well be
// the reader's fault.

#include <exception>
#include <stdexcept>
#include <string>

namespace Ruvex::Core::Common {

class UserSideException : public std::runtime_error {
 public:
  // `reportable`: shown to the user as theirs, yet still worth an error report,
  // because the program itself may be at fault (a malformed workbook part).
  explicit UserSideException(const std::string& message, bool reportable = false)
      : std::runtime_error(message), reportable_(reportable) {}
  UserSideException(const std::string& message, std::exception_ptr inner, bool reportable)
      : std::runtime_error(message), inner_(std::move(inner)), reportable_(reportable) {}

  // The failure that caused this one, or null.
  const std::exception_ptr& Inner() const noexcept { return inner_; }
  bool Reportable() const noexcept { return reportable_; }

 private:
  std::exception_ptr inner_;
  bool reportable_ = false;
};

}  // namespace Ruvex::Core::Common
