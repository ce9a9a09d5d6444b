/*
 * Builds a VBA module value and its summary text. Lines given as a vector get a new shared list,
 * while a CodeLines goes through RequiredLines; as equality compares the list pointers, only the
 * second way can yield modules that are equal without being copies.
 */
#include "Ruvex.Core/Model/VbaModule.h"

namespace Ruvex::Core::Model {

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
  // Covers values outside the enumerators.
  return "Unknown";
}

VbaModule::VbaModule(std::string name, VbaModuleKind kind, std::vector<std::string> lines)
    : name_(std::move(name)), kind_(kind), lines_(std::make_shared<const std::vector<std::string>>(std::move(lines))) {}

VbaModule::VbaModule(std::string name, VbaModuleKind kind, CodeLines lines)
    : name_(std::move(name)), kind_(kind), lines_(RequiredLines(std::move(lines))) {}

std::string VbaModule::ToString() const {
  return "VbaModule { Name = " + name_ + ", Kind = " + Model::ToString(kind_) + ", Lines = " + LinesText(lines_) + " }";
}

}  // namespace Ruvex::Core::Model
