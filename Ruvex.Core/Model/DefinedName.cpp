/*
 * Recognises reserved name prefixes and gives a defined name its text form and hash.
 */
#include "Ruvex.Core/Model/DefinedName.h"
#include "Ruvex.Core/Common/HashMix.h"
#include "Ruvex.Core/Common/RecordText.h"
#include "Ruvex.Core/Text/AsciiCase.h"

#include <array>

namespace Ruvex::Core::Model {

// The dot is part of each prefix: "_XLNM.Print_Area" is reserved, a plain "_xlnm" is not.
bool DefinedName::IsReserved(std::string_view name) noexcept {
  static constexpr std::array<std::string_view, 5> kPrefixes = {"_xlnm.", "_xlfn.", "_xlpm.", "_xlws.", "_xlchart."};
  for (const auto prefix : kPrefixes)
    if (Text::StartsWithIgnoreAsciiCase(name, prefix)) return true;
  return false;
}

std::string DefinedName::ToString() const {
  // Unreadable and QualifiedName are computed from the stored members; a workbook-wide name prints
  // an empty Scope.
  return "DefinedName { Name = " + Name + ", Scope = " + Scope.value_or("") + ", RefersTo = " + RefersTo +
         ", RefersToUnreadable = " + BoolText(RefersToUnreadable) + ", ScopeUnreadable = " + BoolText(ScopeUnreadable) +
         ", Unreadable = " + BoolText(Unreadable()) + ", QualifiedName = " + QualifiedName() + " }";
}

}  // namespace Ruvex::Core::Model

std::size_t std::hash<Ruvex::Core::Model::DefinedName>::operator()(
    const Ruvex::Core::Model::DefinedName& n) const noexcept {
  using namespace Ruvex::Core::Common;
  // Covers the same five members the defaulted equality compares, so equal names hash alike. A
  // member added to the struct may be left out here, but one excluded from equality must not be
  // hashed.
  return MixHashes({std::hash<std::string>{}(n.Name), OptionalHash(n.Scope), std::hash<std::string>{}(n.RefersTo),
                    std::size_t{n.RefersToUnreadable}, std::size_t{n.ScopeUnreadable}});
}
