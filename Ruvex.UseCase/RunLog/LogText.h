#pragma once
// A run log as one multi-line text, built from log entries as they come. A
// unit's mark lands on the unit's own line even when other lines were written
// after it: the line is found through its key and the text inserted in place,
// moving only the ends of the lines below. Not synchronised: one thread
// (the one that shows the log) applies the entries.

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "Ruvex.UseCase/RunLog/LogEntry.h"

namespace Ruvex::UseCase {

class LogText {
 public:
  LogText() = default;

  // The lines joined by "\n"; null while the log holds no line. Valid until
  // the next Apply or Clear.
  const std::string* Text() const noexcept { return ends_.empty() ? nullptr : &buffer_; }
  std::size_t LineCount() const noexcept { return ends_.size(); }

  // A piece whose line cannot be found (unknown key, empty log) becomes a
  // new line of its own and registers no key.
  void Apply(const LogEntry& entry);
  void Clear();
  void AppendToLine(std::size_t line, const std::string& text);

 private:
  std::string buffer_;
  std::vector<std::size_t> ends_;  // byte offset just after each line's last character
  std::unordered_map<std::string, std::size_t> keys_;
};

}  // namespace Ruvex::UseCase
