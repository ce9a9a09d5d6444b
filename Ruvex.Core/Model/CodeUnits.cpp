/*
 * Constructors and text forms of the two kinds of code unit, VBA modules and Power Query queries.
 * Both keep their lines in a shared immutable list, either newly made from a vector or taken over
 * from the caller after a null check.
 */
#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Model/PowerQuery.h"
#include "Ruvex.Core/Model/VbaModule.h"

namespace Ruvex::Core::Model {

namespace {
CodeLines Required(CodeLines lines) {
  // Rejecting null here lets ListText dereference the list unchecked.
  if (!lines) throw Common::ArgumentNullException("lines");
  return lines;
}
std::string ListText(const CodeLines& lines) {
  std::string text(1, '[');
  text += std::to_string(lines->size());
  text += " lines]";
  return text;
}
}  // namespace

const char* ToString(VbaModuleKind kind) noexcept {
  switch (kind) {
    case VbaModuleKind::Standard:
      return "Standard";
    case VbaModuleKind::Class:
      return "Class";
    case VbaModuleKind::Document:
      return "Document";
    case VbaModuleKind::Form:
      return "Form";
    case VbaModuleKind::Unknown:
      return "Unknown";
  }
  // An enum variable can hold a value outside the named ones; without this return the function
  // would then run off its end.
  return "Unknown";
}

// Makes a new list each time, so two modules built from equal vectors do not share line identity.
VbaModule::VbaModule(std::string name, VbaModuleKind kind, std::vector<std::string> lines)
    : name_(std::move(name)), kind_(kind), lines_(std::make_shared<const std::vector<std::string>>(std::move(lines))) {}

// Shares the caller's list instead of copying it, which keeps its identity; null throws.
VbaModule::VbaModule(std::string name, VbaModuleKind kind, CodeLines lines)
    : name_(std::move(name)), kind_(kind), lines_(Required(std::move(lines))) {}

std::string VbaModule::ToString() const {
  return "VbaModule { Name = " + name_ + ", Kind = " + Model::ToString(kind_) + ", Lines = " + ListText(lines_) + " }";
}

PowerQuery::PowerQuery(std::string name, std::vector<std::string> lines)
    : name_(std::move(name)), lines_(std::make_shared<const std::vector<std::string>>(std::move(lines))) {}

PowerQuery::PowerQuery(std::string name, CodeLines lines)
    : name_(std::move(name)), lines_(Required(std::move(lines))) {}

std::string PowerQuery::ToString() const {
  return "PowerQuery { Name = " + name_ + ", Lines = " + ListText(lines_) + " }";
}

}  // namespace Ruvex::Core::Model
