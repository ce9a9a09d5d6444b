/*
 * Turns a pairing row into text: the hint for a chart sheet side and a one-line dump of the whole
 * row. The dump sends stored members and computed answers alike through the Text overloads, which
 * settle how each type is written, so a new member appears only when it gets its own add call.
 */
#include "RuvexGui/ViewModels/PairRowVm.h"

#include "Ruvex.Localization/Loc.h"

namespace Ruvex::Gui {

namespace {

// An absent number becomes an empty string, so index 0 and no index stay distinguishable.
std::string Text(const std::optional<int>& value) { return value ? std::to_string(*value) : std::string(); }
std::string Text(const std::optional<std::string>& value) { return value.value_or(std::string()); }
std::string Text(bool value) { return value ? "True" : "False"; }
std::string Text(const std::optional<Core::Model::SheetKind>& kind) {
  if (!kind) return {};
  // Every kind other than ChartSheet is written as Worksheet.
  return *kind == Core::Model::SheetKind::ChartSheet ? "ChartSheet" : "Worksheet";
}

}  // namespace

// Returns no value rather than an empty string, which keeps "no hint" apart from a blank one.
std::optional<std::string> PairRowVm::ChartTipA() const {
  if (!IsChartA()) return std::nullopt;
  return Localization::Loc::Get("Pairing.ChartSheet");
}

std::optional<std::string> PairRowVm::ChartTipB() const {
  if (!IsChartB()) return std::nullopt;
  return Localization::Loc::Get("Pairing.ChartSheet");
}

std::string PairRowVm::ToString() const {
  std::string out = "PairRowVm { ";
  const auto add = [&out](const char* name, const std::string& value, bool last = false) {
    out += name;
    out += " = ";
    out += value;
    out += last ? " }" : ", ";
  };
  add("AIndex", Text(AIndex));
  add("NameA", Text(NameA));
  add("BIndex", Text(BIndex));
  add("NameB", Text(NameB));
  add("PathA", Text(PathA));
  add("PathB", Text(PathB));
  add("EncryptedA", Text(EncryptedA));
  add("EncryptedB", Text(EncryptedB));
  add("HasPasswordA", Text(HasPasswordA));
  add("HasPasswordB", Text(HasPasswordB));
  add("IsMatched", Text(IsMatched()));
  add("IsOnlyA", Text(IsOnlyA()));
  add("IsOnlyB", Text(IsOnlyB()));
  add("HasEncrypted", Text(HasEncrypted()));
  add("PasswordReady", Text(PasswordReady()));
  add("NeedsPasswordA", Text(NeedsPasswordA()));
  add("PasswordReadyA", Text(PasswordReadyA()));
  add("NeedsPasswordB", Text(NeedsPasswordB()));
  add("PasswordReadyB", Text(PasswordReadyB()));
  add("KindA", Text(KindA));
  add("KindB", Text(KindB));
  add("IsChartA", Text(IsChartA()));
  add("IsChartB", Text(IsChartB()));
  add("ChartTipA", Text(ChartTipA()));
  add("ChartTipB", Text(ChartTipB()));
  add("SupportsAdjust", Text(SupportsAdjust));
  // The true closes the brace, so this call must stay last.
  add("CanAdjust", Text(CanAdjust()), true);
  return out;
}

}  // namespace Ruvex::Gui
