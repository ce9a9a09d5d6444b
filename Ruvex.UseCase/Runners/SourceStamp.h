#pragma once
// The last write time and length of a source file, taken before it is read,
// so that a change made while or after reading shows later.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace Ruvex::UseCase {

struct SourceStamp {
  using Time = std::chrono::system_clock::time_point;

  std::optional<Time> LastWriteUtc;
  std::optional<std::int64_t> Length;

  static const SourceStamp& Missing();
  // Missing when the file does not exist or cannot be examined.
  static SourceStamp Capture(const std::string& path);
  // Has a time and equals a fresh capture of the path.
  bool IsCurrent(const std::string& path) const;

  friend bool operator==(const SourceStamp&, const SourceStamp&) = default;
};

}  // namespace Ruvex::UseCase
