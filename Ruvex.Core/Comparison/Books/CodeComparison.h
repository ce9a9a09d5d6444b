/*
 * Holds the two versions of one code unit with their line comparison, and gives modules and
 * queries one interface. One class template implements it for both, differing only in the unit
 * type and the name that ToString prints. A unit found in one book only has one side empty and no
 * line comparison, and counts as different.
 */
#pragma once
// The comparison of one pair of code units (VBA modules or Power Query
// queries), the lines aligned as one-column sheets.

#include <optional>
#include <string>

#include "Ruvex.Core/Comparison/Sheets/SheetComparison.h"
#include "Ruvex.Core/Model/ICodeUnit.h"
#include "Ruvex.Core/Model/PowerQuery.h"
#include "Ruvex.Core/Model/VbaModule.h"

namespace Ruvex::Core::Comparison {

class ICodeComparison {
 public:
  virtual ~ICodeComparison() = default;
  virtual const Model::ICodeUnit* UnitA() const = 0;
  virtual const Model::ICodeUnit* UnitB() const = 0;
  // Present exactly when both units are.
  virtual const SheetComparison::Ptr& Lines() const = 0;
  virtual bool HasDiff() const = 0;
  // Both units present and their names not ordinally equal.
  virtual bool NameDiffers() const {
    const auto* a = UnitA();
    const auto* b = UnitB();
    return a && b && a->Name() != b->Name();
  }
};

// Left without a body, so ToString for a new unit type does not compile until that type gets its
// own TypeName.
template <class Unit>
struct CodeUnitTraits;
template <>
struct CodeUnitTraits<Model::VbaModule> {
  static constexpr const char* TypeName = "ModuleComparison";
};
template <>
struct CodeUnitTraits<Model::PowerQuery> {
  static constexpr const char* TypeName = "QueryComparison";
};

template <class Unit>
class CodeUnitComparison final : public ICodeComparison {
 public:
  std::optional<Unit> A;
  std::optional<Unit> B;
  SheetComparison::Ptr LineComparison;

  // Takes over the parts unchecked; the caller must pass lines exactly when it passes both units,
  // as IsMatched and HasDiff look at the lines alone.
  CodeUnitComparison(std::optional<Unit> a, std::optional<Unit> b, SheetComparison::Ptr lines)
      : A(std::move(a)), B(std::move(b)), LineComparison(std::move(lines)) {}

  // The pointer leads into this object's own optional, so it is valid only as long as the object.
  const Model::ICodeUnit* UnitA() const override { return A ? &*A : nullptr; }
  const Model::ICodeUnit* UnitB() const override { return B ? &*B : nullptr; }
  const SheetComparison::Ptr& Lines() const override { return LineComparison; }

  // At least one side must be present; when the names differ, A's is given.
  const std::string& Name() const { return A ? A->Name() : B->Name(); }
  bool IsMatched() const { return LineComparison != nullptr; }
  bool IsOnlyA() const { return A && !B; }
  bool IsOnlyB() const { return !A && B; }
  bool HasDiff() const override { return !LineComparison || LineComparison->HasDiff(); }

  std::string ToString() const {
    const auto flag = [](bool v) { return v ? "True" : "False"; };
    return std::string(CodeUnitTraits<Unit>::TypeName) + " { A = " + (A ? A->ToString() : "") +
           ", B = " + (B ? B->ToString() : "") + ", Lines = " + (LineComparison ? LineComparison->ToString() : "") +
           ", Name = " + Name() + ", IsMatched = " + flag(IsMatched()) + ", IsOnlyA = " + flag(IsOnlyA()) +
           ", IsOnlyB = " + flag(IsOnlyB()) + ", HasDiff = " + flag(HasDiff()) + " }";
  }

  // Sharing one line comparison settles equality without a walk through it, and the same test
  // covers two absent ones.
  friend bool operator==(const CodeUnitComparison& x, const CodeUnitComparison& y) {
    const bool sameLines = x.LineComparison == y.LineComparison ||
                           (x.LineComparison && y.LineComparison && *x.LineComparison == *y.LineComparison);
    return x.A == y.A && x.B == y.B && sameLines;
  }
};

using ModuleComparison = CodeUnitComparison<Model::VbaModule>;
using QueryComparison = CodeUnitComparison<Model::PowerQuery>;

}  // namespace Ruvex::Core::Comparison
