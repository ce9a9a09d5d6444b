/*
 * Pairs defined names one to one and turns the pairs into a list of differences. Match translates
 * A's scopes, runs its passes from strictest to loosest, and marks partners as taken so that a
 * later pass cannot reassign them. Compare then classifies the pairs, and pairs with equal names
 * and references leave no entry.
 */
#include "Ruvex.Core/Comparison/Books/NameComparator.h"

#include <deque>
#include <map>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Text/CaseFolding.h"

namespace Ruvex::Core::Comparison {

using Model::DefinedName;

namespace {

// (scope or none, name as compared by the pass).
using Key = std::pair<std::optional<std::string>, std::string>;

std::string NameKey(const std::string& name, bool ignoreCase) {
  return ignoreCase ? Text::ToUpperInvariant(name) : name;
}

}  // namespace

// Strips one sign at most: "=A1" gives "A1", "==A1" gives "=A1". The result is a view into the
// argument's text and must not outlive it.
std::string_view NameComparator::NormalizeRefersTo(std::string_view refersTo) {
  return !refersTo.empty() && refersTo.front() == '=' ? refersTo.substr(1) : refersTo;
}

bool NameComparator::SameRefersTo(std::string_view x, std::string_view y) {
  return NormalizeRefersTo(x) == NormalizeRefersTo(y);
}

bool NameComparator::Equivalent(const DefinedName& a, const DefinedName& b) {
  // An unreadable reference proves nothing, so two unreadable names are not equivalent either.
  if (a.Unreadable() || b.Unreadable()) return false;
  return SameRefersTo(a.RefersTo, b.RefersTo);
}

std::vector<NameComparator::NamePair> NameComparator::Match(std::span<const DefinedName> a,
                                                            std::span<const DefinedName> b,
                                                            const ScopeMap& mapScopeAtoB) {
  if (!mapScopeAtoB) throw Common::ArgumentNullException("mapScopeAtoB");
  const std::size_t n = a.size();
  std::vector<std::optional<std::string>> mappedScope(n);
  std::vector<char> lostScope(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    if (!a[i].Scope) continue;
    mappedScope[i] = mapScopeAtoB(*a[i].Scope);
    // The sheet has no partner in B. Without this flag the empty mapped scope would look like
    // workbook scope and pair the name with an unrelated B name.
    lostScope[i] = !mappedScope[i];
  }
  std::vector<int> partner(n, -1);
  std::vector<char> used(b.size(), 0);

  // The index is rebuilt for the second round because its keys change to upper case; B names
  // already taken are left out.
  for (const bool ignoreCase : {false, true}) {
    std::map<Key, std::vector<std::size_t>> index;
    for (std::size_t j = 0; j < b.size(); ++j)
      if (!used[j] && !b[j].ScopeUnreadable) index[{b[j].Scope, NameKey(b[j].Name, ignoreCase)}].push_back(j);
    // Equivalent partners go first, so a duplicate key does not take a B name that fits another A
    // name better. With A holding X=1, X=2 and B holding X=2, X=1, the references pair crosswise
    // and nothing is left as changed.
    for (const bool requireEquivalent : {true, false}) {
      for (std::size_t i = 0; i < n; ++i) {
        if (partner[i] >= 0 || lostScope[i] || a[i].ScopeUnreadable) continue;
        const auto it = index.find({mappedScope[i], NameKey(a[i].Name, ignoreCase)});
        if (it == index.end()) continue;
        for (const std::size_t j : it->second) {
          // The index is not updated within a round, so names taken since it was built must be
          // skipped here.
          if (used[j] || (requireEquivalent && !Equivalent(a[i], b[j]))) continue;
          partner[i] = static_cast<int>(j);
          used[j] = 1;
          break;
        }
      }
    }
  }

  bool anyScopeUnreadableB = false;
  for (const auto& name : b) anyScopeUnreadableB = anyScopeUnreadableB || name.ScopeUnreadable;
  bool anyScopeUnreadable = anyScopeUnreadableB;
  for (const auto& name : a) anyScopeUnreadable = anyScopeUnreadable || name.ScopeUnreadable;
  if (anyScopeUnreadable) {
    for (const bool ignoreCase : {false, true}) {
      for (std::size_t i = 0; i < n; ++i) {
        if (partner[i] >= 0 || !(a[i].ScopeUnreadable || anyScopeUnreadableB)) continue;
        for (std::size_t j = 0; j < b.size(); ++j) {
          // At least one of the two scopes must be unreadable; two readable scopes that failed to
          // match above stay apart. An A name with a lost scope can still pair here with a B name
          // of unreadable scope.
          if (used[j] || !(a[i].ScopeUnreadable || b[j].ScopeUnreadable)) continue;
          const bool same = ignoreCase ? Text::EqualsOrdinalIgnoreCase(a[i].Name, b[j].Name) : a[i].Name == b[j].Name;
          if (!same) continue;
          partner[i] = static_cast<int>(j);
          used[j] = 1;
          break;
        }
      }
    }
  }

  std::vector<NamePair> result;
  result.reserve(n + b.size());
  // The pairs point into the caller's spans, which must stay alive while the result is used.
  for (std::size_t i = 0; i < n; ++i) result.emplace_back(&a[i], partner[i] >= 0 ? &b[partner[i]] : nullptr);
  for (std::size_t j = 0; j < b.size(); ++j)
    if (!used[j]) result.emplace_back(nullptr, &b[j]);
  return result;
}

std::vector<NameDiff> NameComparator::Compare(std::span<const DefinedName> a, std::span<const DefinedName> b,
                                              const ScopeMap& mapScopeAtoB) {
  std::vector<NameDiff> diffs;
  for (const auto& [x, y] : Match(a, b, mapScopeAtoB)) {
    if (x && y) {
      // Tested before Equivalent, which returns false for unreadable names and would report them
      // as Changed.
      if (x->Unreadable() || y->Unreadable())
        diffs.push_back({NameDiffKind::Unknown, *x, *y});
      else if (Equivalent(*x, *y)) {
        // Paired names can differ in letter case alone: "Tax" and "TAX" with the same reference
        // give Renamed.
        if (x->Name != y->Name) diffs.push_back({NameDiffKind::Renamed, *x, *y});
      } else {
        diffs.push_back({NameDiffKind::Changed, *x, *y});
      }
    } else if (x) {
      diffs.push_back({NameDiffKind::OnlyA, *x, std::nullopt});
    } else {
      diffs.push_back({NameDiffKind::OnlyB, std::nullopt, *y});
    }
  }
  return diffs;
}

}  // namespace Ruvex::Core::Comparison
