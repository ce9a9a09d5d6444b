/*
 * Forms a row's path segment, prefixing macros and queries so they differ from a sheet of the same
 * name.
 */
#include "Ruvex.UseCase/Results/ComparisonRow.h"

namespace Ruvex::UseCase {

std::string ComparisonRow::Segment(std::string_view kind, std::string_view name) {
  if (kind == "macro" || kind == "query") return std::string(kind) + ":" + std::string(name);
  return std::string(name);
}

}  // namespace Ruvex::UseCase
