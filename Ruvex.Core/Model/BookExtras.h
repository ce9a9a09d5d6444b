#pragma once
// The workbook-level content compared besides sheets: defined names, VBA
// modules and Power Query queries. A null list means it could not be read;
// lists compare by identity.

#include <memory>
#include <string>
#include <vector>

#include "Ruvex.Core/Model/DefinedName.h"
#include "Ruvex.Core/Model/PowerQuery.h"
#include "Ruvex.Core/Model/VbaModule.h"

namespace Ruvex::Core::Model {

struct BookExtras {
  std::shared_ptr<const std::vector<DefinedName>> Names;  // file order
  std::shared_ptr<const std::vector<VbaModule>> Modules;  // empty without a VBA project
  std::shared_ptr<const std::vector<PowerQuery>> Queries;
  bool NamesUnreadable = false;
  bool ModulesUnreadable = false;
  bool QueriesUnreadable = false;

  bool AnyUnreadable() const noexcept { return NamesUnreadable || ModulesUnreadable || QueriesUnreadable; }
  std::string ToString() const;

  friend bool operator==(const BookExtras&, const BookExtras&) = default;
};

}  // namespace Ruvex::Core::Model
