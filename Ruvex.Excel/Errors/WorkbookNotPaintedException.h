#pragma once
// A copy that could not be painted at all, and why. Developer-facing: users
// see the runners' localised texts for the reason.

#include <exception>
#include <stdexcept>
#include <string>

namespace Ruvex::Excel {

enum class NotPaintedReason { StrictOoxml = 0, Biff5 = 1, TooManyStyles = 2 };

const char* ToString(NotPaintedReason reason) noexcept;

class WorkbookNotPaintedException final : public std::runtime_error {
 public:
  WorkbookNotPaintedException(std::string path, NotPaintedReason reason, std::exception_ptr inner = nullptr);
  const std::string& Path() const noexcept { return path_; }
  NotPaintedReason Reason() const noexcept { return reason_; }
  const std::exception_ptr& Inner() const noexcept { return inner_; }

 private:
  std::string path_;
  NotPaintedReason reason_;
  std::exception_ptr inner_;
};

}  // namespace Ruvex::Excel
