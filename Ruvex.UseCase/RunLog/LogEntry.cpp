/*
 * Builds the printable form of a log entry and the key of a sheet pair.
 */
#include "Ruvex.UseCase/RunLog/LogEntry.h"

namespace Ruvex::UseCase {

std::string LogEntry::ToString() const {
  return "LogEntry { Text = " + Text + ", Append = " + (Append ? "True" : "False") + ", Key = " + Key.value_or("") +
         " }";
}

std::string SheetUnitKey(const std::optional<std::string>& nameA, const std::optional<std::string>& nameB) {
  std::string key = "sheet";
  // Appended as a char, because a "\0" literal would add nothing. An absent name and an empty one
  // give the same key.
  key += '\0';
  key += nameA.value_or("");
  key += '\0';
  key += nameB.value_or("");
  return key;
}

}  // namespace Ruvex::UseCase
