/*
 * Merges two two-way comparisons, origin with A and origin with B, into one list of three-way
 * defined-name changes. In both halves a difference's A is the origin's version and its B the
 * derived side's. Differences are looked up by origin name, turned into side records and classed
 * by how the two sides' actions meet; names added on both sides are paired separately. Other entry
 * points cover name lists that could not be read and a side whose whole book is absent.
 */
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayNames.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "Ruvex.Core/Comparison/Books/NameComparator.h"
#include "Ruvex.Core/Comparison/ThreeWay/AddedPairing.h"
#include "Ruvex.Core/Comparison/ThreeWay/UnreadBooks.h"

namespace Ruvex::Core::Comparison::ThreeWay {

using Common::Side;
using Model::DefinedName;

namespace {

const ThreeWayNameSide kUnreadableName = ThreeWayNameSide::With(ItemState::Unreadable);
const ThreeWayNameSide kAbsentName = ThreeWayNameSide::With(ItemState::Absent);
const ThreeWayNameSide kContainerDeletedName = ThreeWayNameSide::With(ItemState::ContainerDeleted);

// Origin name -> its difference; the first difference of a name wins.
std::unordered_map<DefinedName, const NameDiff*> NamesByO(const std::vector<NameDiff>& diffs) {
  // The values point into `diffs`, so the vector must outlive the map and stay unmodified. Added
  // names have no origin to key by and are left out.
  std::unordered_map<DefinedName, const NameDiff*> out;
  for (const NameDiff& d : diffs)
    if (d.Kind != NameDiffKind::OnlyB && d.A) out.try_emplace(*d.A, &d);
  return out;
}

const NameDiff* FindName(const std::unordered_map<DefinedName, const NameDiff*>& map, const DefinedName& name) {
  const auto it = map.find(name);
  return it == map.end() ? nullptr : it->second;
}

bool SameRefersTo(const DefinedName& a, const DefinedName& b) {
  return NameComparator::NormalizeRefersTo(a.RefersTo) == NameComparator::NormalizeRefersTo(b.RefersTo);
}

ThreeWayNameChange Change(ThreeWayClass cls, std::optional<DefinedName> o, ThreeWayNameSide a, ThreeWayNameSide b,
                          bool oUnreadable = false) {
  return {cls, std::move(o), std::move(a), std::move(b), oUnreadable};
}

// The class of an origin name's change by the states of its two sides.
ThreeWayClass NameClass(const ThreeWayNameSide& a, const ThreeWayNameSide& b) {
  using S = ItemState;
  // Deleting against renaming conflicts.
  if ((a.State == S::Deleted && b.Renamed) || (b.State == S::Deleted && a.Renamed)) return ThreeWayClass::Conflict;
  // Expects at least one side whose state isn't Unchanged. A respelling of an otherwise unchanged
  // side isn't weighed here: with A only respelled and B Changed the class is B, and Classes adds
  // A from Rename.
  switch (a.State) {
    case S::Unchanged:
      return b.State == S::Unknown ? ThreeWayClass::BUnknown : ThreeWayClass::B;
    case S::Changed:
      if (b.State == S::Unchanged) return ThreeWayClass::A;
      if (b.State == S::Changed)
        return a.Name && b.Name && SameRefersTo(*a.Name, *b.Name) ? ThreeWayClass::Same : ThreeWayClass::Conflict;
      if (b.State == S::Deleted) return ThreeWayClass::Conflict;
      return ThreeWayClass::ConflictUnverified;
    case S::Deleted:
      if (b.State == S::Unchanged) return ThreeWayClass::A;
      if (b.State == S::Changed) return ThreeWayClass::Conflict;
      if (b.State == S::Deleted) return ThreeWayClass::Same;
      return ThreeWayClass::ConflictUnverified;
    default:  // Unknown
      return b.State == S::Unchanged ? ThreeWayClass::AUnknown : ThreeWayClass::ConflictUnverified;
  }
}

// The readable side at its letter, the other side's record at the other.
ThreeWayNameChange Placed(ThreeWayClass cls, std::optional<DefinedName> o, bool readableIsA, ThreeWayNameSide readable,
                          ThreeWayNameSide other, bool oUnreadable = false) {
  return readableIsA ? Change(cls, std::move(o), std::move(readable), std::move(other), oUnreadable)
                     : Change(cls, std::move(o), std::move(other), std::move(readable), oUnreadable);
}

}  // namespace

// No difference means the side left the name alone. The default stands for a deletion, so an added
// name (OnlyB) must be handled before calling this.
ThreeWayNameSide ThreeWayNames::NameSide(const NameDiff* d) {
  if (!d) return ThreeWayNameSide::With(ItemState::Unchanged);
  switch (d->Kind) {
    case NameDiffKind::Changed:
      return ThreeWayNameSide::With(ItemState::Changed, d->B, d->NameDiffers());
    case NameDiffKind::Unknown:
      return ThreeWayNameSide::With(ItemState::Unknown, d->B, d->NameDiffers());
    case NameDiffKind::Renamed:
      return ThreeWayNameSide::With(ItemState::Unchanged, d->B, true);
    default:
      return ThreeWayNameSide::With(ItemState::Deleted);
  }
}

// Takes a derived side's sheet name back to the origin's: if origin sheet Data became Input, Input
// gives Data, while a sheet without a pair keeps its own name. The returned function shares
// ownership of the map, so it may outlive `half`.
ThreeWayNames::ScopeToO ThreeWayNames::ScopeMapOf(const BookComparison& half) {
  auto map = std::make_shared<std::unordered_map<std::string, std::string>>();
  for (const auto& p : half.SheetPairs)
    if (p.NameA && p.NameB) map->try_emplace(*p.NameB, *p.NameA);
  return [map](const std::optional<std::string>& sheet) -> std::optional<std::string> {
    if (!sheet) return std::nullopt;
    const auto it = map->find(*sheet);
    return it == map->end() ? *sheet : it->second;
  };
}

std::vector<ThreeWayNameChange> ThreeWayNames::Names(const std::vector<NameDiff>& dA, const std::vector<NameDiff>& dB,
                                                     const ScopeToO& scopeA, const ScopeToO& scopeB) {
  const auto byA = NamesByO(dA), byB = NamesByO(dB);
  // The origin names either side touched, in order of their qualified names.
  std::vector<const DefinedName*> visit;
  std::unordered_set<DefinedName> seen;
  for (const auto* diffs : {&dA, &dB})
    for (const NameDiff& d : *diffs)
      if (d.Kind != NameDiffKind::OnlyB && d.A && seen.insert(*d.A).second) visit.push_back(&*d.A);
  std::stable_sort(visit.begin(), visit.end(),
                   [](const DefinedName* x, const DefinedName* y) { return x->QualifiedName() < y->QualifiedName(); });

  std::vector<ThreeWayNameChange> out;
  for (const DefinedName* n : visit) {
    ThreeWayNameSide a = NameSide(FindName(byA, *n)), b = NameSide(FindName(byB, *n));
    // Same is provisional and stands when the origin's name was unreadable but both sides hold the
    // same readable definition. If the origin's scope was unreadable too, the scopes must also
    // agree, compared in origin sheet names so that a sheet renamed on one side doesn't count.
    ThreeWayNameChange change = Change(ThreeWayClass::Same, *n, a, b);
    if (a.State == ItemState::Unchanged && b.State == ItemState::Unchanged) {
      // Neither definition changed, so the respelling is the change: by A alone it gives A, alike
      // on both sides Same.
      change.Class = change.Rename().value_or(ThreeWayClass::Same);
    } else if (n->Unreadable() && a.State == ItemState::Unknown && b.State == ItemState::Unknown && a.Name && b.Name &&
               !a.Name->Unreadable() && !b.Name->Unreadable() && SameRefersTo(*a.Name, *b.Name) &&
               (!n->ScopeUnreadable || scopeA(a.Name->Scope) == scopeB(b.Name->Scope))) {
      // Both sides agree on a readable definition of a name the origin could not read.
      change.A.State = change.B.State = ItemState::Changed;
    } else {
      change.Class = NameClass(a, b);
    }
    out.push_back(std::move(change));
  }

  std::vector<DefinedName> addedA, addedB;
  for (const NameDiff& d : dA)
    if (d.Kind == NameDiffKind::OnlyB && d.B) addedA.push_back(*d.B);
  for (const NameDiff& d : dB)
    if (d.Kind == NameDiffKind::OnlyB && d.B) addedB.push_back(*d.B);
  // Additions pair by scope in origin terms plus name. If A renamed sheet Data to Input, its Rate
  // on Input and B's Rate on Data share the key (Data, Rate) and become one change.
  const auto pairs = AddedPairing::Pair(
      addedA, addedB, [&](const DefinedName& x) { return std::pair(scopeA(x.Scope), x.Name); },
      [&](const DefinedName& y) { return std::pair(scopeB(y.Scope), y.Name); });
  for (const auto& m : pairs.Matches) {
    if (!m.HasB) {
      out.push_back(Change(ThreeWayClass::A, std::nullopt, ThreeWayNameSide::With(ItemState::Added, m.A), kAbsentName));
      continue;
    }
    // Unreadable text can't prove agreement or clash, so it is checked before the definitions are
    // compared.
    const ThreeWayClass cls = m.A.Unreadable() || m.B.Unreadable() ? ThreeWayClass::ConflictUnverified
                              : SameRefersTo(m.A, m.B)             ? ThreeWayClass::Same
                                                                   : ThreeWayClass::Conflict;
    out.push_back(Change(cls, std::nullopt, ThreeWayNameSide::With(ItemState::Added, m.A),
                         ThreeWayNameSide::With(ItemState::Added, m.B)));
  }
  for (const DefinedName& y : pairs.OnlyB)
    out.push_back(Change(ThreeWayClass::B, std::nullopt, kAbsentName, ThreeWayNameSide::With(ItemState::Added, y)));
  return out;
}

// Tries the most telling evidence first: the two sides against each other when only the origin is
// unread, then the readable half's differences when one side is unread, then bare lists. Each path
// adds a placeholder when it found nothing, so the result isn't empty and the unread state still
// shows.
std::vector<ThreeWayNameChange> ThreeWayNames::UnreadNames(const BookComparison& x, const BookComparison& y) {
  const auto& ux = x.UnreadNames;
  const auto& uy = y.UnreadNames;
  const UnreadBooks unread = UnreadBooks::Of(ux, uy);
  using List = UnreadItems<DefinedName>::List;
  const List oNames = unread.O ? nullptr : ux ? ux->A : uy ? uy->A : nullptr;
  const List aNames = unread.A || !ux ? nullptr : ux->B;
  const List bNames = unread.B || !uy ? nullptr : uy->B;
  std::vector<ThreeWayNameChange> out;

  if (unread.O && aNames && bNames) {
    std::unordered_map<std::string, std::string> o2b;
    for (const auto& p : y.SheetPairs)
      if (p.NameA && p.NameB) o2b.try_emplace(*p.NameA, *p.NameB);
    const ScopeToO aToO = ScopeMapOf(x);
    const auto aToB = [&](const std::string& sheet) -> std::optional<std::string> {
      const std::optional<std::string> o = aToO(sheet);
      if (!o) return std::nullopt;
      const auto it = o2b.find(*o);
      // With Data in the origin, Input in A and Facts in B, Input becomes Facts; an origin sheet
      // without a pair in B keeps its name.
      return it == o2b.end() ? o : std::optional<std::string>(it->second);
    };
    const auto side = [](const DefinedName* n) {
      // Without an origin no change can be shown, so a present name is recorded as Unchanged and
      // the change's OUnreadable flag carries the doubt.
      return n ? ThreeWayNameSide::With(ItemState::Unchanged, *n) : kAbsentName;
    };
    for (const auto& [a, b] : NameComparator::Match(*aNames, *bNames, aToB)) {
      // Spelling must match too. A name found on one side only is also ConflictUnverified, since
      // the origin can't tell an addition from a deletion.
      const bool same = a && b && NameComparator::Equivalent(*a, *b) && a->Name == b->Name;
      out.push_back(
          Change(same ? ThreeWayClass::Same : ThreeWayClass::ConflictUnverified, std::nullopt, side(a), side(b), true));
    }
    if (out.empty()) out.push_back(Change(ThreeWayClass::Same, std::nullopt, kAbsentName, kAbsentName, true));
    return out;
  }

  const BookComparison& readable = unread.A ? y : x;
  if (!unread.O && unread.A != unread.B && oNames && readable.NameDiffs) {
    const bool readableIsA = !unread.A;
    const ThreeWayClass fallback = readableIsA ? ThreeWayClass::BUnknown : ThreeWayClass::AUnknown;
    const auto byO = NamesByO(**readable.NameDiffs);
    for (const DefinedName& n : *oNames) {
      ThreeWayNameSide s = NameSide(FindName(byO, n));
      // If A is readable and left the name alone, only B may have changed it: BUnknown. If A
      // changed, deleted or respelled it, B's unread version might clash.
      const ThreeWayClass cls =
          s.State != ItemState::Unchanged || s.Renamed ? ThreeWayClass::ConflictUnverified : fallback;
      out.push_back(Placed(cls, n, readableIsA, std::move(s), kUnreadableName));
    }
    for (const NameDiff& d : **readable.NameDiffs)
      if (d.Kind == NameDiffKind::OnlyB && d.B)
        out.push_back(Placed(ThreeWayClass::ConflictUnverified, std::nullopt, readableIsA,
                             ThreeWayNameSide::With(ItemState::Added, d.B), kUnreadableName));
    if (out.empty()) out.push_back(Placed(fallback, std::nullopt, readableIsA, kAbsentName, kUnreadableName));
    return out;
  }

  if (oNames) {
    for (const DefinedName& n : *oNames)
      out.push_back(Change(ThreeWayClass::ConflictUnverified, n, kUnreadableName, kUnreadableName));
  } else if (aNames || bNames) {
    // The names go to the letter of the side whose list is used, A's if present, and the other
    // side is recorded as unreadable.
    for (const DefinedName& n : aNames ? *aNames : *bNames)
      out.push_back(Placed(ThreeWayClass::ConflictUnverified, std::nullopt, aNames != nullptr,
                           ThreeWayNameSide::With(ItemState::Unchanged, n), kUnreadableName, true));
  }
  if (out.empty())
    out.push_back(Change(ThreeWayClass::ConflictUnverified, std::nullopt, unread.A ? kUnreadableName : kAbsentName,
                         unread.B ? kUnreadableName : kAbsentName, unread.O));
  return out;
}

// `kept` holds the present side's differences from the origin. The absent book counts as deleting
// its names, so an edit, addition or respelling on the kept side is a Conflict, or
// ConflictUnverified when `unknown` is set or the difference itself is unknown.
std::vector<ThreeWayNameChange> ThreeWayNames::MissingNames(Side missing, bool unknown,
                                                            const std::vector<NameDiff>& kept) {
  std::vector<ThreeWayNameChange> out;
  const bool keptIsA = missing == Side::B;
  for (const NameDiff& d : kept) {
    if (d.Kind == NameDiffKind::OnlyA && !unknown) continue;  // deleted on the kept side too: agrees
    const ThreeWayClass cls =
        unknown || d.Kind == NameDiffKind::Unknown ? ThreeWayClass::ConflictUnverified : ThreeWayClass::Conflict;
    const bool added = d.Kind == NameDiffKind::OnlyB;
    // NameSide would report an addition as Deleted.
    ThreeWayNameSide side = added ? ThreeWayNameSide::With(ItemState::Added, d.B) : NameSide(&d);
    out.push_back(Placed(cls, added ? std::nullopt : d.A, keptIsA, std::move(side), kContainerDeletedName));
  }
  return out;
}

// No value in gives no value out, which a caller can tell from a list. The origin's list is
// preferred, then the kept side's; each entry is ConflictUnverified.
std::optional<std::vector<ThreeWayNameChange>> ThreeWayNames::MissingUnreadNames(
    Side missing, const std::optional<UnreadItems<DefinedName>>& u) {
  if (!u) return std::nullopt;
  const bool keptIsA = missing == Side::B;
  const bool oUnreadable = u->A == nullptr;
  std::vector<ThreeWayNameChange> out;
  const auto put = [&](std::optional<DefinedName> o, ThreeWayNameSide kept) {
    out.push_back(Placed(ThreeWayClass::ConflictUnverified, std::move(o), keptIsA, std::move(kept),
                         kContainerDeletedName, oUnreadable));
  };
  if (u->A) {
    for (const DefinedName& n : *u->A) put(n, kUnreadableName);
  } else if (u->B) {
    for (const DefinedName& n : *u->B) put(std::nullopt, ThreeWayNameSide::With(ItemState::Unchanged, n));
  }
  // With nothing listed, the kept side shows as absent if its list was at hand and as unreadable
  // if it wasn't.
  if (out.empty()) put(std::nullopt, u->B ? kAbsentName : kUnreadableName);
  return out;
}

}  // namespace Ruvex::Core::Comparison::ThreeWay
