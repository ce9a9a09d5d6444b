// Charts left uncompared and unread styles, from a run's diagnostics and
// results.
#include "Ruvex.UseCase/Runners/ReadFacts.h"

#include <algorithm>
#include <filesystem>

namespace Ruvex::UseCase {

using Core::Comparison::BookComparison;
using Core::Comparison::UnreadStyles;

namespace {

// Keeps only the last path component; an absent path stays absent.
std::optional<std::string> FileNameOf(const std::optional<std::string>& path) {
  if (!path) return std::nullopt;
  return std::filesystem::path(*path).filename().string();
}

}  // namespace

ReadFacts::ItemGroups ReadFacts::UncomparedChartPairs(const BookComparison& book, const std::string& sideA,
                                                      const std::string& pathA, const std::string& sideB,
                                                      const std::string& pathB) {
  ItemGroups groups;
  for (const auto& pair : *book.SheetPairs) {
    // A pair without a comparison, such as a one-sided sheet, has nothing to report here.
    if (!pair.Comparison || !pair.Comparison->ChartsUncompared) continue;
    // Both sheets of a pair stay together in one group, A's item first, so a notice can treat them
    // as one finding.
    groups.push_back({Excel::DiagnosticItem{sideA, pathA, pair.NameA, std::nullopt, std::nullopt},
                      Excel::DiagnosticItem{sideB, pathB, pair.NameB, std::nullopt, std::nullopt}});
  }
  return groups;
}

std::optional<UnreadStyles> ReadFacts::UnreadStylesOf(const Diagnostics& diagnostics, const OptText& pathO,
                                                      const OptText& pathA, const OptText& pathB) {
  bool o = false, a = false, b = false;
  // Several items may name the same side, so each letter is gathered as a flag and counts once.
  // Items with another side or none are ignored.
  for (const auto& item : *diagnostics.UnreadableStylesBookItems()) {
    o = o || item.Side == "O";
    a = a || item.Side == "A";
    b = b || item.Side == "B";
  }
  return UnreadStylesOf(o, a, b, pathO, pathA, pathB);
}

std::optional<UnreadStyles> ReadFacts::UnreadStylesOf(bool unreadO, bool unreadA, bool unreadB, const OptText& pathO,
                                                      const OptText& pathA, const OptText& pathB) {
  std::string letters;
  if (unreadO) letters += 'O';
  if (unreadA) letters += 'A';
  if (unreadB) letters += 'B';
  // No unread side gives no value at all, so callers can test the optional instead of looking into
  // the sides.
  if (letters.empty()) return std::nullopt;
  return UnreadStyles{Core::Comparison::UnreadNote::NormalizeSides(letters), FileNameOf(pathO), FileNameOf(pathA),
                      FileNameOf(pathB), false};
}

// Relabels three-way sides for a two-way comparison in which O plays A and the chosen side plays
// B. If the styles of O and B are unread, side 'B' gives the letters AB, while side 'A' gives just
// A, from O.
std::optional<UnreadStyles> ReadFacts::PairStyles(const std::optional<UnreadStyles>& styles, char side) {
  if (!styles || !styles->Sides) return std::nullopt;
  const auto has = [&](char letter) {
    return std::find(styles->Sides->begin(), styles->Sides->end(), letter) != styles->Sides->end();
  };
  std::string letters;
  if (has('O')) letters += 'A';
  if (has(side)) letters += 'B';
  if (letters.empty()) return std::nullopt;
  // The names move along with the letters: O's file name lands in the A slot, the chosen side's in
  // the B slot, and the O slot stays empty.
  return UnreadStyles{Core::Comparison::UnreadNote::NormalizeSides(letters), std::nullopt, styles->NameO,
                      side == 'A' ? styles->NameA : styles->NameB, false};
}

bool ReadFacts::HasCharts(const Core::Comparison::ThreeWay::ThreeWayUnitComparison& unit) {
  // A unit without compared contents counts as having no charts; either half may also be null on
  // its own.
  if (!unit.Contents) return false;
  const auto hasChart = [](const Core::Comparison::SheetComparison::Ptr& half) { return half && half->HasAnyChart(); };
  return hasChart(unit.Contents->OA) || hasChart(unit.Contents->OB);
}

std::optional<UnreadStyles> ReadFacts::WithStrikesOf(const std::optional<UnreadStyles>& styles,
                                                     std::span<const Core::Comparison::SheetPtr> sheetsA,
                                                     std::span<const Core::Comparison::SheetPtr> sheetsB) {
  // Holds only when O is the single unread side. With any other set of sides the styles are
  // returned unchanged, strike flag included.
  if (!styles || !styles->Sides || *styles->Sides != std::vector<char>{'O'}) return styles;
  const auto strikes = [](std::span<const Core::Comparison::SheetPtr> sheets) {
    return std::any_of(sheets.begin(), sheets.end(), [](const Core::Comparison::SheetPtr& sheet) {
      // Null sheets are skipped, and the search stops at the first cell that carries strike
      // information. B's sheets are scanned only if A's have none.
      return sheet && std::any_of(sheet->Cells().begin(), sheet->Cells().end(),
                                  [](const Core::Model::Cell& cell) { return cell.Strikes().has_value(); });
    });
  };
  UnreadStyles copy = *styles;
  copy.StrikesInAOrB = strikes(sheetsA) || strikes(sheetsB);
  return copy;
}

}  // namespace Ruvex::UseCase
