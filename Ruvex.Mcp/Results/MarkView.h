#pragma once
// The mark of one result row as the assistant reads it: a two-way mark shows
// "content" (and "naming"), a three-way mark shows the sides' operations, the
// relations and "conflict", so the members present tell the two apart.

#include <optional>
#include <string>

#include "Ruvex.UseCase/Results/StoredMark.h"

namespace Ruvex::Mcp::Results {

struct MarkView {
  std::optional<std::string> content = {};  // two-way: "same", "differs", "onlyA", "onlyB", "moved"
  std::optional<std::string> naming = {};   // two-way: "nameDiffers", "pathDiffers"
  std::optional<std::string> a = {};        // three-way: side A's operation
  std::optional<bool> aRenamed = {};        // three-way: as stored (true or absent)
  std::optional<std::string> b = {};
  std::optional<bool> bRenamed = {};
  std::optional<std::string> relation = {};        // three-way: "same" or "conflict"
  std::optional<std::string> renameRelation = {};  // three-way: "same" or "conflict"
  std::optional<bool> conflict = {};               // three-way: always
  std::optional<bool> hasConflicts = {};           // three-way containers: true only
  std::optional<bool> uncertain = {};              // true only

  // Two-way when the stored mark has a content word. A stored "maybeDiffers" shows as
  // "differs" with "uncertain".
  static MarkView From(const UseCase::StoredMark& mark);

  friend bool operator==(const MarkView&, const MarkView&) = default;
};

}  // namespace Ruvex::Mcp::Results
