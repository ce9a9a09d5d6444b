/*
 * Joins the text groups into one table that is built on first use and then shared. Group order
 * matters because Loc keeps the later entry when a key is repeated.
 */
#include "Ruvex.Localization/Strings.h"

#include <vector>

namespace Ruvex::Localization {

// The groups themselves live in Strings/<Group>Entries.cpp.
std::span<const StringEntry> Strings::All() {
  // Only the views are copied, so the characters stay in the groups' own storage. The static
  // vector is const, which keeps the returned span valid for later callers.
  static const std::vector<StringEntry> all = [] {
    std::vector<StringEntry> v;
    for (auto group : {CommonEntries(), MainEntries(), DialogsEntries(), MessagesEntries(), LogEntries(), DiffEntries(),
                       CliEntries(), TextEntries(), ReportEntries(), AiLinkEntries()})
      v.insert(v.end(), group.begin(), group.end());
    return v;
  }();
  return all;
}

}  // namespace Ruvex::Localization
