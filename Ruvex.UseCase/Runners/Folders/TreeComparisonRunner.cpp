/*
 * Builds folder labels by extending a parent label, so the separator found in the top path carries
 * down: ".\" and "sub" give ".\sub", then "deeper" gives ".\sub\deeper".
 */
#include "Ruvex.UseCase/Runners/Folders/TreeComparisonRunner.h"

namespace Ruvex::UseCase {

std::string TreeComparisonRunner::Separator(std::string_view text) {
  return text.find('\\') != std::string_view::npos ? "\\" : "/";
}

std::string TreeComparisonRunner::RootLabel(std::string_view path) { return "." + Separator(path); }

std::string TreeComparisonRunner::ChildLabel(std::string_view parent, std::string_view name) {
  std::string label(parent);
  if (!parent.ends_with('\\') && !parent.ends_with('/')) label += Separator(parent);
  label += name;
  return label;
}

}  // namespace Ruvex::UseCase
