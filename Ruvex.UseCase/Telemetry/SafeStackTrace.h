#pragma once
// The path-free description of a failure that error reports and the local log
// carry: its type, the types of its nested failures, and the frames of a stack
// text reduced to function names and code offsets. A failure's message never
// appears: it may hold file paths, sheet contents or a password.

#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace Ruvex::UseCase::Telemetry {

class SafeStackTrace {
 public:
  static constexpr std::size_t MaxInnerFailures = 8;
  static constexpr std::size_t MaxReportLength = 8192;

  // Type line, " ---> " lines for the nested failures (at most 8), then the kept frames.
  // Throws std::invalid_argument naming "exception" when there is no failure.
  static std::string Build(const std::exception_ptr& exception, std::string_view stackText = {});

  // The dynamic type of the failure with its namespaces, such as "std::runtime_error".
  static std::string TypeName(const std::exception_ptr& exception);

  // The failures nested inside this one (std::throw_with_nested), outermost first.
  static std::vector<std::exception_ptr> InnerFailures(const std::exception_ptr& exception, std::size_t max);

  // Appends LF and one line per kept frame of the stack text; every other line is dropped.
  static void AppendFrames(std::string& builder, std::string_view stackText);
};

}  // namespace Ruvex::UseCase::Telemetry
