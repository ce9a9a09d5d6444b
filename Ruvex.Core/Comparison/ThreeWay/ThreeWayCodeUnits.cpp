/*
 * Builds the three-way units of code modules and queries. Units composes them from two complete
 * two-way comparisons; UnreadUnits and MissingUnreadUnits list what is known when some book's
 * units could not be read, the latter for a triple that lacks a derived book. Added units of A and
 * B are paired by name through AddedPairing. The two unread variants add a nameless unit when
 * there is nothing to list, so the unread state still shows up in the result.
 */
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayCodeUnits.h"

#include <algorithm>

#include "Ruvex.Core/Comparison/ThreeWay/AddedPairing.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayUnits.h"
#include "Ruvex.Core/Comparison/ThreeWay/UnreadBooks.h"

namespace Ruvex::Core::Comparison::ThreeWay {

using Common::Side;

namespace {

using OptName = std::optional<std::string>;

OptName NameOf(const Model::ICodeUnit* unit) { return unit ? OptName(unit->Name()) : std::nullopt; }

// A unit listed only because some book could not be read.
ThreeWayUnitComparison Listed(OptName nameO, OptName nameA, OptName nameB, const SideLetters& sides,
                              ThreeWayClass cls) {
  // Only the names, the unread sides and the class are set; everything else keeps its default.
  ThreeWayUnitComparison unit;
  unit.NameO = std::move(nameO);
  unit.NameA = std::move(nameA);
  unit.NameB = std::move(nameB);
  unit.UnreadSides = sides;
  unit.Unreadable = cls;
  return unit;
}

// Collects the units without an origin counterpart. The pointers reach into the given comparisons,
// which must outlive them.
template <class Unit>
std::vector<const Unit*> AddedUnits(const std::vector<CodeUnitComparison<Unit>>& comparisons) {
  std::vector<const Unit*> out;
  for (const auto& c : comparisons)
    if (!c.A && c.B) out.push_back(&*c.B);
  return out;
}

}  // namespace

template <class Unit>
std::vector<ThreeWayUnitComparison> ThreeWayCodeUnits::Units(const std::vector<CodeUnitComparison<Unit>>& x,
                                                             const std::vector<CodeUnitComparison<Unit>>& y) {
  // The filtered lists are matched by index, which requires both comparisons to keep the origin's
  // units in the same order. Dropping the added units makes the indexes line up: M1, M2 in x and
  // M1, an added unit, M2 in y both have M2 at index 1.
  std::vector<const CodeUnitComparison<Unit>*> xo, yo;
  for (const auto& c : x)
    if (c.A) xo.push_back(&c);
  for (const auto& c : y)
    if (c.A) yo.push_back(&c);
  std::vector<ThreeWayUnitComparison> out;
  // A unit deleted on a side has no UnitB there, so that side's name stays absent.
  for (std::size_t i = 0; i < std::min(xo.size(), yo.size()); ++i)
    out.push_back(ThreeWayUnits::Compose({.NameO = xo[i]->A->Name(),
                                          .NameA = NameOf(xo[i]->UnitB()),
                                          .NameB = NameOf(yo[i]->UnitB()),
                                          .OA = xo[i]->LineComparison,
                                          .OB = yo[i]->LineComparison}));

  const auto name = [](const Unit* u) { return u->Name(); };
  const auto pairs = AddedPairing::Pair(AddedUnits(x), AddedUnits(y), name, name);
  for (const auto& m : pairs.Matches) {
    if (!m.HasB) {
      out.push_back(ThreeWayUnits::Compose({.NameA = m.A->Name()}));
      continue;
    }
    const Unit *a = m.A, *b = m.B;
    // The pointers are copied into the function, so it does not depend on the loop's match entry.
    // A unit "Util" added on both sides is Same with identical code and a Conflict otherwise.
    out.push_back(ThreeWayUnits::Compose({.NameA = a->Name(), .NameB = b->Name(), .Same = [a, b] {
                                            return ThreeWayUnits::Identical(*a, *b) ? ThreeWayClass::Same
                                                                                    : ThreeWayClass::Conflict;
                                          }}));
  }
  for (const Unit* b : pairs.OnlyB) out.push_back(ThreeWayUnits::Compose({.NameB = b->Name()}));
  return out;
}

// Tries three situations in order: only the origin is unread and both derived lists are at hand;
// exactly one derived book is unread and the other's comparison is at hand; anything else, where
// one readable list is shown without any comparison.
template <class Unit>
std::vector<ThreeWayUnitComparison> ThreeWayCodeUnits::UnreadUnits(const std::vector<CodeUnitComparison<Unit>>* x,
                                                                   const std::vector<CodeUnitComparison<Unit>>* y,
                                                                   const std::optional<UnreadItems<Unit>>& ua,
                                                                   const std::optional<UnreadItems<Unit>>& ub) {
  const UnreadBooks unread = UnreadBooks::Of(ua, ub);
  const SideLetters sides = UnreadNote::NormalizeSides(unread.Letters());
  std::vector<ThreeWayUnitComparison> out;

  if (unread.O && !unread.A && !unread.B && ua && ua->B && ub && ub->B) {
    std::vector<const Unit*> unitsA, unitsB;
    for (const Unit& u : *ua->B) unitsA.push_back(&u);
    for (const Unit& u : *ub->B) unitsB.push_back(&u);
    const auto name = [](const Unit* u) { return u->Name(); };
    const auto pairs = AddedPairing::Pair(unitsA, unitsB, name, name);
    for (const auto& m : pairs.Matches) {
      if (!m.HasB) {
        // Without the origin it is open whether A added this unit or B deleted it, so no side can
        // be credited.
        out.push_back(Listed(std::nullopt, m.A->Name(), std::nullopt, sides, ThreeWayClass::ConflictUnverified));
        continue;
      }
      // Identical code in A and B is Same whatever the origin held; a difference cannot be
      // assigned to a side.
      const bool same = ThreeWayUnits::Identical(*m.A, *m.B);
      out.push_back(Listed(std::nullopt, m.A->Name(), m.B->Name(), sides,
                           same ? ThreeWayClass::Same : ThreeWayClass::ConflictUnverified));
    }
    for (const Unit* b : pairs.OnlyB)
      out.push_back(Listed(std::nullopt, std::nullopt, b->Name(), sides, ThreeWayClass::ConflictUnverified));
    // Both derived books are readable and have no units, so they agree, and the single nameless
    // unit says Same.
    if (out.empty()) out.push_back(Listed(std::nullopt, std::nullopt, std::nullopt, sides, ThreeWayClass::Same));
    return out;
  }

  // Picks the comparison that does not involve the unread derived book: with A unread, that is y,
  // origin against B. If it is null, the last situation below applies.
  const auto* readable = unread.A ? y : x;
  if (!unread.O && unread.A != unread.B && readable) {
    const Side unreadableSide = unread.A ? Side::A : Side::B;
    const ThreeWayClass fallback = unread.A ? ThreeWayClass::AUnknown : ThreeWayClass::BUnknown;
    for (const auto& d : *readable) {
      // An unchanged unit leaves only the unread side in doubt. With A unread, a module B left
      // alone becomes AUnknown, while one B edited, renamed, added or deleted becomes
      // ConflictUnverified, because A may have changed it too.
      const bool unchanged = d.UnitA() && d.UnitB() && !d.HasDiff() && !d.NameDiffers();
      ThreeWayUnitComparison unit = ThreeWayUnits::InMissingBook(unreadableSide, true, NameOf(d.UnitA()),
                                                                 NameOf(d.UnitB()), d.LineComparison, false);
      // Set after the unit is composed, so these values replace whatever InMissingBook put there.
      unit.UnreadSides = sides;
      unit.Unreadable = unchanged ? fallback : ThreeWayClass::ConflictUnverified;
      out.push_back(std::move(unit));
    }
    if (out.empty()) out.push_back(Listed(std::nullopt, std::nullopt, std::nullopt, sides, fallback));
    return out;
  }

  // The member number selects the name that is filled: 0 for the origin, 1 for A, 2 for B. The
  // list must not be null.
  const auto list = [&](const typename UnreadItems<Unit>::List& units, int member) {
    for (const Unit& u : *units) {
      OptName names[3];
      names[member] = u.Name();
      out.push_back(Listed(names[0], names[1], names[2], sides, ThreeWayClass::ConflictUnverified));
    }
  };
  // Both unread records can carry the origin's units; ua's list is used whenever ua is present,
  // and ub's only without it.
  const typename UnreadItems<Unit>::List originUnits = unread.O ? nullptr : ua ? ua->A : ub ? ub->A : nullptr;
  // Only the first available list is shown, so a unit present in several books is not listed
  // twice. With the origin and B unread, A's units appear under A's name; with A and B unread, the
  // origin's do.
  if (originUnits)
    list(originUnits, 0);
  else if (!unread.A && ua && ua->B)
    list(ua->B, 1);
  else if (!unread.B && ub && ub->B)
    list(ub->B, 2);
  if (out.empty())
    out.push_back(Listed(std::nullopt, std::nullopt, std::nullopt, sides, ThreeWayClass::ConflictUnverified));
  return out;
}

template <class Unit>
std::optional<std::vector<ThreeWayUnitComparison>> ThreeWayCodeUnits::MissingUnreadUnits(
    Side missing, const std::optional<UnreadItems<Unit>>& u) {
  // No record means that nothing was unread, which differs from an empty list.
  if (!u) return std::nullopt;
  const char kept = missing == Side::B ? 'A' : 'B';
  std::string letters;
  // A null list marks a book whose units could not be read. With B missing and the origin unread
  // the letters are "O", and the kept book's units are then listed under A.
  if (!u->A) letters += 'O';
  if (!u->B) letters += kept;
  const SideLetters sides = UnreadNote::NormalizeSides(letters);
  std::vector<ThreeWayUnitComparison> out;
  // The origin's list is preferred; the kept book's serves only when the origin could not be read.
  if (u->A) {
    for (const Unit& x : *u->A)
      out.push_back(Listed(x.Name(), std::nullopt, std::nullopt, sides, ThreeWayClass::ConflictUnverified));
  } else if (u->B) {
    for (const Unit& x : *u->B)
      out.push_back(kept == 'A'
                        ? Listed(std::nullopt, x.Name(), std::nullopt, sides, ThreeWayClass::ConflictUnverified)
                        : Listed(std::nullopt, std::nullopt, x.Name(), sides, ThreeWayClass::ConflictUnverified));
  }
  if (out.empty())
    out.push_back(Listed(std::nullopt, std::nullopt, std::nullopt, sides, ThreeWayClass::ConflictUnverified));
  return out;
}

// The templates are defined in this source file, so other files can link only to the
// instantiations below. A further unit type needs its own line for each of the three functions.
template std::vector<ThreeWayUnitComparison> ThreeWayCodeUnits::Units(const std::vector<ModuleComparison>&,
                                                                      const std::vector<ModuleComparison>&);
template std::vector<ThreeWayUnitComparison> ThreeWayCodeUnits::Units(const std::vector<QueryComparison>&,
                                                                      const std::vector<QueryComparison>&);
template std::vector<ThreeWayUnitComparison> ThreeWayCodeUnits::UnreadUnits(
    const std::vector<ModuleComparison>*, const std::vector<ModuleComparison>*,
    const std::optional<UnreadItems<Model::VbaModule>>&, const std::optional<UnreadItems<Model::VbaModule>>&);
template std::vector<ThreeWayUnitComparison> ThreeWayCodeUnits::UnreadUnits(
    const std::vector<QueryComparison>*, const std::vector<QueryComparison>*,
    const std::optional<UnreadItems<Model::PowerQuery>>&, const std::optional<UnreadItems<Model::PowerQuery>>&);
template std::optional<std::vector<ThreeWayUnitComparison>> ThreeWayCodeUnits::MissingUnreadUnits(
    Side, const std::optional<UnreadItems<Model::VbaModule>>&);
template std::optional<std::vector<ThreeWayUnitComparison>> ThreeWayCodeUnits::MissingUnreadUnits(
    Side, const std::optional<UnreadItems<Model::PowerQuery>>&);

}  // namespace Ruvex::Core::Comparison::ThreeWay
