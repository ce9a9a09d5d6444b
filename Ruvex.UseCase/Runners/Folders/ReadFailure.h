#pragma once
// One side of a file pair that could not be read, with the failure that
// stopped it (a workbook error wherever the cause allows one).

#include <exception>
#include <string>

namespace Ruvex::UseCase {

struct ReadFailure {
  char Side = 'A';
  std::string Path;
  std::exception_ptr Error;

  // "ReadFailure { Side = A, Path = ..., Error = <message> }"
  std::string ToString() const;
  friend bool operator==(const ReadFailure&, const ReadFailure&) = default;
};

}  // namespace Ruvex::UseCase
