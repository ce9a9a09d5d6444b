#pragma once
// Internal to ThreeWayItems: differences and equal pairs of one half keyed by
// their origin item, and the unreadable-items fallback written once for shapes
// and charts.

#include <cstddef>
#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayClass.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayStates.h"

namespace Ruvex::Core::Comparison::ThreeWay::ItemsSupport {

// One origin item of a half's differences: the item, its place in the
// origin's list (-1 when the half did not say), and, without a place, how many
// equal items came before it in that list. The model holds items by value:
// two identical shapes are the same value, and only their places tell them
// apart; items without places (charts, whose value is their identity) are
// told apart by their order.
template <class Item>
struct OriginKey {
  const Item* item;
  int place;
  std::size_t occurrence;
};

// The differences of one half by origin item, in list order.
template <class Item, class Diff>
class ByOrigin {
 public:
  // `placeOf`: the place of a difference's origin item, -1 when not known.
  template <class OriginOf, class PlaceOf>
  ByOrigin(const std::vector<Diff>& diffs, OriginOf originOf, PlaceOf placeOf) {
    for (const Diff& d : diffs)
      if (const Item* o = originOf(d)) {
        if (const int place = placeOf(d); place >= 0) {
          if (byPlace_.try_emplace(place, &d).second) keys_.push_back({o, place, 0});
          continue;
        }
        auto& list = byItem_[*o];
        keys_.push_back({o, -1, list.size()});
        list.push_back(&d);
      }
  }
  // The difference of the origin item at `place`, or of its value's
  // `occurrence` among the differences without places.
  const Diff* Find(const Item& item, int place, std::size_t occurrence = 0) const {
    if (place >= 0 && !byPlace_.empty()) {
      const auto it = byPlace_.find(place);
      return it == byPlace_.end() ? nullptr : it->second;
    }
    const auto it = byItem_.find(item);
    return it == byItem_.end() || occurrence >= it->second.size() ? nullptr : it->second[occurrence];
  }
  const std::vector<OriginKey<Item>>& Keys() const { return keys_; }

 private:
  std::unordered_map<int, const Diff*> byPlace_;
  std::unordered_map<Item, std::vector<const Diff*>> byItem_;
  std::vector<OriginKey<Item>> keys_;
};

// The keys of both halves' differences, A's first, then B's that A lacks.
template <class Item, class Diff>
std::vector<OriginKey<Item>> UnionOfKeys(const ByOrigin<Item, Diff>& a, const ByOrigin<Item, Diff>& b) {
  std::vector<OriginKey<Item>> keys = a.Keys();
  for (const auto& k : b.Keys())
    if (!a.Find(*k.item, k.place, k.occurrence)) keys.push_back(k);
  return keys;
}

// Origin item -> the side's item found equal to it; the first pair wins.
template <class Item>
class KeptItems {
 public:
  template <class Pairs, class OriginOf, class SideOf>
  KeptItems(const Pairs& pairs, OriginOf originOf, SideOf sideOf) {
    for (const auto& p : pairs) map_.try_emplace(originOf(p), &sideOf(p));
  }
  std::optional<Item> Of(const Item& origin) const {
    const auto it = map_.find(origin);
    return it == map_.end() ? std::nullopt : std::optional<Item>(*it->second);
  }

 private:
  std::unordered_map<Item, const Item*> map_;
};

// What the fallback needs to know of one kind of item.
template <class Item, class Diff, class Side, class Change>
struct UnreadKind {
  const std::vector<Item>* O;  // null: could not be read
  const std::vector<Item>* A;
  const std::vector<Item>* B;
  const std::vector<Diff>* DiffsA;  // the halves' differences
  const std::vector<Diff>* DiffsB;
  std::function<const Item*(const Diff&)> OriginOf;  // null for an added item
  std::function<int(const Diff&)> PlaceOf;           // of the origin item, -1 when not known
  std::function<const Item*(const Diff&)> AddedOf;
  std::function<bool(const Item& origin, bool hasDifference)> Interesting;
  // The side of a readable half for an origin item: its difference or none, with its kept item.
  std::function<Side(bool sideA, const Diff* difference, const Item& origin)> SideFor;
  std::function<Side(const Item&)> Own;    // a side's own item while the origin is unreadable
  std::function<Side(const Diff&)> Added;  // (Added, the difference's added item)
  std::function<Side(ItemState)> Plain;    // Absent or Unreadable
  // A and B readable, the origin not: their items paired directly.
  std::function<std::vector<Change>()> Direct;
};

template <class Item, class Diff, class Side, class Change>
std::vector<Change> Unread(const UnreadKind<Item, Diff, Side, Change>& k) {
  std::vector<Change> out;
  const auto change = [](ThreeWayClass cls, const Item* o, Side a, Side b, bool oUnreadable, int place = -1) {
    Change c{cls, o ? std::optional<Item>(*o) : std::nullopt, std::move(a), std::move(b), oUnreadable};
    if constexpr (requires { c.OIndex; }) c.OIndex = place;
    return c;
  };
  const Side unreadable = k.Plain(ItemState::Unreadable), absent = k.Plain(ItemState::Absent);
  if (k.O && (k.A != nullptr) != (k.B != nullptr)) {
    const bool readableA = k.A != nullptr;
    const ThreeWayClass fallback = readableA ? ThreeWayClass::BUnknown : ThreeWayClass::AUnknown;
    const auto& diffs = readableA ? *k.DiffsA : *k.DiffsB;
    const ByOrigin<Item, Diff> byOrigin(diffs, k.OriginOf, k.PlaceOf);
    const auto put = [&](ThreeWayClass cls, const Item* o, Side readable, int place = -1) {
      out.push_back(readableA ? change(cls, o, std::move(readable), unreadable, false, place)
                              : change(cls, o, unreadable, std::move(readable), false, place));
    };
    // The origin's list is read whole, so an item's position in it is its place.
    for (std::size_t i = 0; i < k.O->size(); ++i) {
      const Item& o = (*k.O)[i];
      const int place = static_cast<int>(i);
      const Diff* d = byOrigin.Find(o, place);
      if (!k.Interesting(o, d != nullptr)) continue;
      Side side = k.SideFor(readableA, d, o);
      const ThreeWayClass cls = side.State != ItemState::Unchanged ? ThreeWayClass::ConflictUnverified : fallback;
      put(cls, &o, std::move(side), place);
    }
    for (const Diff& d : diffs)
      if (k.AddedOf(d)) put(ThreeWayClass::ConflictUnverified, nullptr, k.Added(d));
    if (out.empty()) put(fallback, nullptr, absent);
    return out;
  }
  if (k.O && !k.A && !k.B) {
    for (std::size_t i = 0; i < k.O->size(); ++i)
      if (k.Interesting((*k.O)[i], false))
        out.push_back(
            change(ThreeWayClass::ConflictUnverified, &(*k.O)[i], unreadable, unreadable, false, static_cast<int>(i)));
  } else if (!k.O && k.A && k.B) {
    return k.Direct();
  } else if (!k.O && (k.A || k.B)) {
    for (const Item& x : k.A ? *k.A : *k.B)
      out.push_back(k.A ? change(ThreeWayClass::ConflictUnverified, nullptr, k.Own(x), unreadable, true)
                        : change(ThreeWayClass::ConflictUnverified, nullptr, unreadable, k.Own(x), true));
  }
  if (out.empty())
    out.push_back(change(ThreeWayClass::ConflictUnverified, nullptr, k.A ? absent : unreadable,
                         k.B ? absent : unreadable, k.O == nullptr));
  return out;
}

}  // namespace Ruvex::Core::Comparison::ThreeWay::ItemsSupport
