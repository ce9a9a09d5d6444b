#pragma once
// One entry of a run log: a new line, or a piece added to the end of a line
// written earlier (the line of a compared unit gets its mark when the unit is
// done). A unit key ties a piece to its line; keys are never shown.

#include <functional>
#include <optional>
#include <string>

namespace Ruvex::UseCase {

struct LogEntry {
  std::string Text;
  bool Append = false;
  std::optional<std::string> Key = std::nullopt;

  // "LogEntry { Text = ..., Append = False, Key =  }"
  std::string ToString() const;
  friend bool operator==(const LogEntry&, const LogEntry&) = default;
};

// Where a run sends its log entries, in order, from the thread that runs it;
// an empty function means the run keeps no log.
using LogSink = std::function<void(const LogEntry&)>;

// The unit key of a sheet pair of a two-way run: "sheet", NUL, name A, NUL, name B.
std::string SheetUnitKey(const std::optional<std::string>& nameA, const std::optional<std::string>& nameB);

}  // namespace Ruvex::UseCase
