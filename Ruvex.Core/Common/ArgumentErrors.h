#pragma once
// Argument errors of public entries. Each names the offending parameter, so a
// developer reading a log sees which argument was wrong; `Message()` is the
// bare text (some checks carry fixed texts that callers match exactly).

#include <stdexcept>
#include <string>
#include <string_view>

namespace Ruvex::Core::Common {

class ArgumentException : public std::invalid_argument {
 public:
  ArgumentException(std::string_view paramName, std::string_view message);
  const std::string& ParamName() const noexcept { return paramName_; }
  const std::string& Message() const noexcept { return message_; }

 private:
  std::string paramName_;
  std::string message_;
};

class ArgumentNullException : public ArgumentException {
 public:
  explicit ArgumentNullException(std::string_view paramName);
  ArgumentNullException(std::string_view paramName, std::string_view message);
};

class ArgumentOutOfRangeException : public std::out_of_range {
 public:
  ArgumentOutOfRangeException(std::string_view paramName, std::string_view message = {});
  const std::string& ParamName() const noexcept { return paramName_; }
  const std::string& Message() const noexcept { return message_; }

 private:
  std::string paramName_;
  std::string message_;
};

}  // namespace Ruvex::Core::Common
