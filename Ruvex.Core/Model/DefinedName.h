#pragma once
// A defined name of a workbook, with what could not be read of it.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Ruvex::Core::Model {

struct DefinedName {
  std::string Name;                  // as defined; built-in names in stored form (_xlnm.Print_Area)
  std::optional<std::string> Scope;  // sheet the name is local to; nullopt when workbook-wide
  std::string RefersTo;              // display formula; "" when it could not be rendered
  bool RefersToUnreadable = false;
  bool ScopeUnreadable = false;  // sheet-local, but the sheet could not be determined

  bool Unreadable() const noexcept { return RefersToUnreadable || ScopeUnreadable; }
  // "Data!Total" for a sheet-local name, "Total" otherwise.
  std::string QualifiedName() const { return Scope ? *Scope + "!" + Name : Name; }
  std::string ToString() const;

  // Names the spreadsheet application reserves for itself (_xlnm., _xlfn.,
  // _xlpm., _xlws., _xlchart.), ignoring ASCII case.
  static bool IsReserved(std::string_view name) noexcept;

  friend bool operator==(const DefinedName&, const DefinedName&) = default;
};

}  // namespace Ruvex::Core::Model

template <>
struct std::hash<Ruvex::Core::Model::DefinedName> {
  std::size_t operator()(const Ruvex::Core::Model::DefinedName& n) const noexcept;
};
