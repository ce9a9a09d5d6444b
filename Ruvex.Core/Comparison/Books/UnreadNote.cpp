/*
 * Builds notes about unread parts and turns them into localized text, side letters and strike
 * flags. Letters are normalized to one fixed order when a note is made through Of, and the same
 * order governs the union of sides over several notes. A null side list counts as no sides
 * throughout.
 */
#include "Ruvex.Core/Comparison/Books/UnreadNote.h"

#include <algorithm>

#include "Ruvex.Localization/Loc.h"

namespace Ruvex::Core::Comparison {

using Localization::Loc;

namespace {
constexpr char kOrder[] = {'O', 'A', 'B'};

bool Has(const SideLetters& sides, char c) {
  return sides && std::find(sides->begin(), sides->end(), c) != sides->end();
}

const char* KeyOf(UnreadPart part) {
  switch (part) {
    case UnreadPart::Objects:
      return "Text.Unread.Objects";
    case UnreadPart::Charts:
      return "Text.Unread.Charts";
    case UnreadPart::ChartComparison:
      return "Text.Uncompared.Charts";
    case UnreadPart::Names:
      return "Text.Unread.Names";
    case UnreadPart::Macros:
      return "Text.Unread.Macros";
    case UnreadPart::Queries:
      return "Text.Unread.Queries";
    // Styles shares this branch with any value outside the enumerators.
    default:
      return "Text.Unread.Styles";
  }
}
}  // namespace

// "BxAB" gives A, B. The result is never null, but it is a new list on each call, so two notes
// made from the same letters compare unequal by identity.
SideLetters UnreadNote::NormalizeSides(std::string_view letters) {
  auto sides = std::make_shared<std::vector<char>>();
  for (const char c : kOrder)
    if (letters.find(c) != std::string_view::npos) sides->push_back(c);
  return sides;
}

UnreadNote UnreadNote::Of(UnreadPart part, std::string_view letters) {
  return UnreadNote{part, NormalizeSides(letters)};
}

std::string UnreadNote::Text() const {
  // This text names no side, so it is returned even when Sides is null.
  if (Part == UnreadPart::ChartComparison) return Loc::Get(KeyOf(Part));
  std::string out;
  if (!Sides) return out;
  for (const char c : *Sides) {
    if (!out.empty()) out += "  ";
    // One full text per side: sides A and B give two texts separated by two blanks.
    out += Loc::Format(KeyOf(Part), std::string(1, c));
  }
  return out;
}

std::optional<std::string> UnreadNote::Join(const std::vector<UnreadNote>& notes) {
  std::string out;
  for (std::size_t i = 0; i < notes.size(); ++i) {
    if (i > 0) out += "  ";
    out += notes[i].Text();
  }
  if (out.empty()) return std::nullopt;
  return out;
}

std::optional<std::vector<std::string>> UnreadNote::SidesOf(const std::vector<UnreadNote>& notes) {
  std::vector<std::string> out;
  for (const char c : kOrder) {
    const bool any = std::any_of(notes.begin(), notes.end(), [c](const UnreadNote& n) { return Has(n.Sides, c); });
    // Shifts the letter to lower case: 'O' gives "o".
    if (any) out.emplace_back(1, static_cast<char>(c - 'A' + 'a'));
  }
  if (out.empty()) return std::nullopt;
  return out;
}

// The initializers follow the field order O, A, B of UnknownStrikes.
UnknownStrikes UnreadStyles::Strikes() const { return {Has(Sides, 'O'), Has(Sides, 'A'), Has(Sides, 'B')}; }

}  // namespace Ruvex::Core::Comparison
