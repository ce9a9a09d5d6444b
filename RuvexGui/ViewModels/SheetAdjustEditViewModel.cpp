/*
 * Turns a SheetPairAdjustments record into editable collections, applies the editor's changes to
 * them and builds a new record from the result. The constructor sorts factors into weight levels
 * and anti-pins into loners or kept ones, and BuildAdjustments goes the other way. New pins and
 * loners enter through the Try methods, which consult PinEditing before they store anything.
 * Changes end in NotifyChanged, which drops the cached pin list and ordinals before it tells the
 * listeners, so a new editing method has to call it too.
 */
#include "RuvexGui/ViewModels/SheetAdjustEditViewModel.h"

#include <cmath>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Comparison/Pins/PinEditing.h"
#include "Ruvex.Core/Comparison/Pins/PinValidator.h"
#include "Ruvex.Localization/Loc.h"

namespace Ruvex::Gui {

using Core::Comparison::AntiPin;
using Core::Comparison::AntiPinList;
using Core::Comparison::PinMap;
using Core::Comparison::SheetPairAdjustments;
using Core::Comparison::WeightFactorMap;

namespace {

// NaN factors are skipped before LevelOf sees them. Normal levels are not stored either, because
// an absent entry already means Normal and HasAdjustments treats a non-empty map as an adjustment.
void LoadWeights(SheetAdjustEditViewModel::WeightMap& into, const WeightFactorMap& factors) {
  for (const auto& [index, factor] : *factors) {
    if (std::isnan(factor)) continue;
    const WeightLevel level = Gui::LevelOf(factor);
    if (level != WeightLevel::Normal) into[index] = level;
  }
}

// Only levels for which FactorOf gives a value are written. The number comes from the level alone,
// so a factor that was loaded returns as its level's factor, not necessarily as the original
// number.
WeightFactorMap ToFactors(const SheetAdjustEditViewModel::WeightMap& weights, std::string_view name) {
  std::map<int, double> factors;
  for (const auto& [index, level] : weights)
    if (const auto factor = FactorOf(level)) factors[index] = *factor;
  return WeightFactorMap(std::move(factors), name);
}

}  // namespace

SheetAdjustEditViewModel::SheetAdjustEditViewModel(SheetPtr sheetA, SheetPtr sheetB,
                                                   const SheetPairAdjustments& initial, bool considerRowGaps,
                                                   bool considerColumnGaps)
    : sheetA_(std::move(sheetA)),
      sheetB_(std::move(sheetB)),
      considerRowGaps_(considerRowGaps),
      considerColumnGaps_(considerColumnGaps) {
  if (!sheetA_) throw Core::Common::ArgumentNullException("sheetA");
  if (!sheetB_) throw Core::Common::ArgumentNullException("sheetB");
  const auto& w = initial.Weights;
  LoadWeights(Weights(Axis::Row, Side::A), w.RowFactorsA);
  LoadWeights(Weights(Axis::Row, Side::B), w.RowFactorsB);
  LoadWeights(Weights(Axis::Column, Side::A), w.ColumnFactorsA);
  LoadWeights(Weights(Axis::Column, Side::B), w.ColumnFactorsB);
  // Slot 0 holds rows and slot 1 columns; other methods index the same array with the numeric
  // value of Axis, so the two must agree.
  pins_[0] = *initial.Pins.RowPins;
  pins_[1] = *initial.Pins.ColumnPins;
  // A one-sided anti-pin is a loner; a pairwise one is kept as it came.
  const auto loadAntiPins = [this](Axis axis, const AntiPinList& list) {
    for (const AntiPin& anti : list) {
      // Pairwise entries go to their own list, so BuildAdjustments can return them although no
      // loner set can express them.
      if (anti.A() && anti.B())
        keptAntiPins_[static_cast<int>(axis)].push_back(anti);
      else if (anti.A())
        loners_[Slot(axis, Side::A)].insert(*anti.A());
      else
        loners_[Slot(axis, Side::B)].insert(*anti.B());
    }
  };
  loadAntiPins(Axis::Row, initial.Pins.RowAntiPins);
  loadAntiPins(Axis::Column, initial.Pins.ColumnAntiPins);
}

WeightLevel SheetAdjustEditViewModel::WeightOf(Axis axis, Side side, int index) const {
  const auto& map = Weights(axis, side);
  const auto it = map.find(index);
  return it == map.end() ? WeightLevel::Normal : it->second;
}

void SheetAdjustEditViewModel::Cycle(WeightMap& weights, int index) {
  if (index < 0) throw Core::Common::ArgumentOutOfRangeException("index");
  // A missing entry counts as Normal, so the third step erases instead of storing Normal. Three
  // calls for index 4 leave Emphasized, then Deemphasized, then no entry.
  const auto it = weights.find(index);
  if (it == weights.end())
    weights[index] = WeightLevel::Emphasized;
  else if (it->second == WeightLevel::Emphasized)
    it->second = WeightLevel::Deemphasized;
  else
    weights.erase(it);
  NotifyChanged();
}

std::pair<int, int> SheetAdjustEditViewModel::Counts(Axis axis) const noexcept {
  if (axis == Axis::Row) return {sheetA_->RowCount(), sheetB_->RowCount()};
  return {sheetA_->ColumnCount(), sheetB_->ColumnCount()};
}

// Returns the refusal text when gaps are not considered on this axis, and nothing when edits may
// go on.
std::optional<std::string> SheetAdjustEditViewModel::GapDisabledError(Axis axis) const {
  if (ConsidersGaps(axis)) return std::nullopt;
  return Localization::Loc::Format("Pin.GapDisabled", Core::Comparison::PinValidator::AxisName(axis, true));
}

// The map is already ordered by its A key, so copying it gives the sorted list. The returned
// reference lasts only until the next change, when NotifyChanged resets the cache.
const SheetAdjustEditViewModel::PinList& SheetAdjustEditViewModel::SortedPins(Axis axis) const {
  auto& cached = sortedPins_[static_cast<int>(axis)];
  if (!cached) cached.emplace(pins_[static_cast<int>(axis)].begin(), pins_[static_cast<int>(axis)].end());
  return *cached;
}

std::optional<int> SheetAdjustEditViewModel::PinOrdinal(Axis axis, Side side, int index) const {
  auto& ordinals = ordinals_[Slot(axis, side)];
  if (!ordinals) {
    // Both ends of one pin carry its position in the A-sorted list.
    ordinals.emplace();
    int ordinal = 1;
    // With pins 2-7 and 5-3, side A gets 2 as number 1 and 5 as number 2, while side B gets 7 as 1
    // and 3 as 2. The B numbers follow the A order, so both ends of a pin show the same badge.
    for (const auto& [a, b] : SortedPins(axis)) ordinals->emplace(side == Side::A ? a : b, ordinal++);
  }
  const auto it = ordinals->find(index);
  if (it == ordinals->end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> SheetAdjustEditViewModel::TryAddPin(Axis axis, int a, int b) {
  if (auto refused = GapDisabledError(axis)) return refused;
  auto& pins = pins_[static_cast<int>(axis)];
  // The check sees the existing pins, the loners of both sides and the kept pairwise anti-pins,
  // together with the line counts of both sheets.
  const auto [countA, countB] = Counts(axis);
  if (auto refused = Core::Comparison::PinEditing::CheckAddPin(axis, PinMap(pins), AntiPinList(CurrentAntiPins(axis)),
                                                               a, b, countA, countB))
    return refused;
  // Assignment would replace an existing pin of line a, so it must come after the check has
  // accepted the pair.
  pins[a] = b;
  NotifyChanged();
  return std::nullopt;
}

std::optional<std::string> SheetAdjustEditViewModel::TryToggleLoner(Axis axis, Side side, int index) {
  auto& loners = loners_[Slot(axis, side)];
  // Taking a loner back is always allowed, also with the gap switch off.
  if (loners.erase(index) > 0) {
    NotifyChanged();
    return std::nullopt;
  }
  if (auto refused = GapDisabledError(axis)) return refused;
  // A loner is checked as a whole-line anti-pin, the same form CurrentAntiPins gives it. It joins
  // the set only after acceptance, so the list it is checked against does not yet contain it.
  const AntiPin anti = side == Side::A ? AntiPin::WholeA(index) : AntiPin::WholeB(index);
  const auto [countA, countB] = Counts(axis);
  if (auto refused = Core::Comparison::PinEditing::CheckAddAntiPin(
          axis, PinMap(pins_[static_cast<int>(axis)]), AntiPinList(CurrentAntiPins(axis)), anti, countA, countB))
    return refused;
  loners.insert(index);
  NotifyChanged();
  return std::nullopt;
}

void SheetAdjustEditViewModel::RemovePin(Axis axis, int a) {
  if (pins_[static_cast<int>(axis)].erase(a) > 0) NotifyChanged();
}

// Announces a change even when there was nothing to clear.
void SheetAdjustEditViewModel::Reset() {
  for (auto& map : weights_) map.clear();
  for (auto& map : pins_) map.clear();
  for (auto& set : loners_) set.clear();
  for (auto& list : keptAntiPins_) list.clear();
  NotifyChanged();
}

// Reverses the sorting done in the constructor: loners become one-sided anti-pins again and the
// kept ones are appended as they came.
std::vector<AntiPin> SheetAdjustEditViewModel::CurrentAntiPins(Axis axis) const {
  std::vector<AntiPin> result;
  for (const int a : Loners(axis, Side::A)) result.push_back(AntiPin::WholeA(a));
  for (const int b : Loners(axis, Side::B)) result.push_back(AntiPin::WholeB(b));
  const auto& kept = keptAntiPins_[static_cast<int>(axis)];
  result.insert(result.end(), kept.begin(), kept.end());
  return result;
}

SheetPairAdjustments SheetAdjustEditViewModel::BuildAdjustments() const {
  SheetPairAdjustments result;
  result.Weights.ColumnFactorsA = ToFactors(Weights(Axis::Column, Side::A), "ColumnFactorsA");
  result.Weights.ColumnFactorsB = ToFactors(Weights(Axis::Column, Side::B), "ColumnFactorsB");
  result.Weights.RowFactorsA = ToFactors(Weights(Axis::Row, Side::A), "RowFactorsA");
  result.Weights.RowFactorsB = ToFactors(Weights(Axis::Row, Side::B), "RowFactorsB");
  result.Pins.RowPins = PinMap(pins_[0]);
  result.Pins.ColumnPins = PinMap(pins_[1]);
  result.Pins.RowAntiPins = AntiPinList(CurrentAntiPins(Axis::Row));
  result.Pins.ColumnAntiPins = AntiPinList(CurrentAntiPins(Axis::Column));
  return result;
}

// Testing for emptiness is enough because LoadWeights and Cycle leave no Normal entries in the
// weight maps.
bool SheetAdjustEditViewModel::HasAdjustments() const noexcept {
  for (const auto& map : weights_)
    if (!map.empty()) return true;
  for (const auto& map : pins_)
    if (!map.empty()) return true;
  for (const auto& set : loners_)
    if (!set.empty()) return true;
  for (const auto& list : keptAntiPins_)
    if (!list.empty()) return true;
  return false;
}

std::size_t SheetAdjustEditViewModel::SubscribeAdjustmentsChanged(std::function<void()> listener) {
  // The entry is stored with the current token and the counter advances only on return, so the
  // caller gets the token of its own entry. Tokens start at 1 and are not reused after an
  // unsubscribe.
  changedListeners_.emplace_back(nextChangedToken_, std::move(listener));
  return nextChangedToken_++;
}

// An unknown or already removed token matches no entry and changes nothing.
void SheetAdjustEditViewModel::UnsubscribeAdjustmentsChanged(std::size_t token) {
  std::erase_if(changedListeners_, [token](const auto& entry) { return entry.first == token; });
}

void SheetAdjustEditViewModel::NotifyChanged() {
  // The caches go first, so a listener that asks for pins or ordinals during the notification gets
  // them rebuilt from the new state.
  for (auto& cached : sortedPins_) cached.reset();
  for (auto& cached : ordinals_) cached.reset();
  RaiseChanged(Properties::HasAdjustments);
  // A listener may unsubscribe itself (a window closing): call a copy.
  const auto listeners = changedListeners_;
  // The loop runs over the copy, so a listener subscribed during this round is first called at the
  // next change.
  for (const auto& [token, call] : listeners) call();
}

}  // namespace Ruvex::Gui
