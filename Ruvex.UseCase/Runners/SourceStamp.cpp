/*
 * Takes a regular file's modification time and size through stat, and later compares them with a
 * fresh capture.
 */
#include "Ruvex.UseCase/Runners/SourceStamp.h"

#include <sys/stat.h>

namespace Ruvex::UseCase {

const SourceStamp& SourceStamp::Missing() {
  static const SourceStamp missing;
  return missing;
}

SourceStamp SourceStamp::Capture(const std::string& path) {
  struct stat info {};
  if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return Missing();
  const auto since = std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec);
  return SourceStamp{Time(std::chrono::duration_cast<Time::duration>(since)), static_cast<std::int64_t>(info.st_size)};
}

// Two missing stamps are equal, so the time is tested first: a file absent both times is not
// current.
bool SourceStamp::IsCurrent(const std::string& path) const { return LastWriteUtc && *this == Capture(path); }

}  // namespace Ruvex::UseCase
