#pragma once
// The stamp of a source file (last write time and length), taken before it is
// read, so that a later change shows as a change.

#include <cstdint>
#include <optional>
#include <string>

namespace Ruvex::UseCase {

struct SourceStamp {
  std::optional<std::int64_t> LastWriteUtc;  // nanoseconds since the epoch
  std::optional<std::int64_t> Length;

  static SourceStamp Missing() { return {}; }
  // Missing when the file does not exist or cannot be examined.
  static SourceStamp Capture(const std::string& path);
  bool IsCurrent(const std::string& path) const;

  friend bool operator==(const SourceStamp&, const SourceStamp&) = default;
};

}  // namespace Ruvex::UseCase
