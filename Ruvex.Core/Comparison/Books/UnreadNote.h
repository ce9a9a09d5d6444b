#pragma once
// A part of a workbook that could not be read or compared, and on which sides
// ("O", "A", "B"), with its text in the current language.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Ruvex::Core::Comparison {

enum class UnreadPart { Objects = 0, Charts = 1, ChartComparison = 2, Names = 3, Macros = 4, Queries = 5, Styles = 6 };

using SideLetters = std::shared_ptr<const std::vector<char>>;

struct UnreadNote {
  UnreadPart Part = UnreadPart::Objects;
  SideLetters Sides;  // compared by identity

  bool operator==(const UnreadNote& o) const { return Part == o.Part && Sides == o.Sides; }

  // Keeps only O, A and B, once each, in that order.
  static UnreadNote Of(UnreadPart part, std::string_view letters);
  static SideLetters NormalizeSides(std::string_view letters);

  std::string Text() const;

  // The notes' texts joined by two blanks; nothing when that is empty.
  static std::optional<std::string> Join(const std::vector<UnreadNote>& notes);
  // The union of the notes' sides as "o", "a", "b"; nothing when there are none.
  static std::optional<std::vector<std::string>> SidesOf(const std::vector<UnreadNote>& notes);
};

// Which sides' strike styles are unknown.
struct UnknownStrikes {
  bool O = false;
  bool A = false;
  bool B = false;

  bool Any() const { return O || A || B; }
  bool Unknown(char side) const { return side == 'A' ? A : side == 'O' ? O : B; }
  bool operator==(const UnknownStrikes&) const = default;
};

// The formatting of some sides could not be read, so strikes were not compared.
// Built by the runners; the engine only carries it.
struct UnreadStyles {
  SideLetters Sides;  // compared by identity
  std::optional<std::string> NameO;
  std::optional<std::string> NameA;
  std::optional<std::string> NameB;
  bool StrikesInAOrB = false;

  UnreadNote Note() const { return UnreadNote{UnreadPart::Styles, Sides}; }
  UnknownStrikes Strikes() const;

  bool operator==(const UnreadStyles&) const = default;
};

}  // namespace Ruvex::Core::Comparison
