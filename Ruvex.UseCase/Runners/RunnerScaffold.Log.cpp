// The log steps of RunnerScaffold: section headings, the result lines of the
// stages of a workbook comparison, and the read and paint notices.
#include "Ruvex.UseCase/Runners/RunnerScaffold.h"

#include <algorithm>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Comparison/Books/TwoWayMarks.h"
#include "Ruvex.Core/Matching/IFuzzyFallbackCounter.h"
#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/Results/ThreeWayCliText.h"
#include "Ruvex.UseCase/Results/TwoWayCliText.h"
#include "Ruvex.UseCase/RunLog/FuzzyFallbacks.h"
#include "Ruvex.UseCase/RunLog/ProgressText.h"
#include "Ruvex.UseCase/RunLog/ReadNotices.h"
#include "Ruvex.UseCase/Runners/ReadFacts.h"
#include "Ruvex.UseCase/Telemetry/ErrorReporting.h"

namespace Ruvex::UseCase {

using Core::Comparison::BookComparison;
using Core::Comparison::BookComparisonStage;
using Core::Comparison::TwoWayMarks;
using Core::Comparison::UnreadPart;
using Localization::Loc;

namespace {

// Takes a pointer-like holder of units and gives one row per unit in the same order, so an empty
// list reaches LogLines as empty and yields its fallback line.
template <class Units>
std::vector<std::string> CodeRows(const Units& units) {
  std::vector<std::string> rows;
  rows.reserve(units->size());
  for (const auto& unit : *units) rows.push_back(ProgressText::Code(unit));
  return rows;
}

// The lines come with their kind in front, as a report mixing several kinds needs; here the
// section heading already tells it, so it is cut off.
template <class Unit>
std::vector<std::string> UnreadCodeRows(std::string_view kindKey, UnreadPart part,
                                        const std::optional<Core::Comparison::UnreadItems<Unit>>& unread) {
  std::vector<std::string> rows;
  for (const auto& line : TwoWayCliText::UnreadCodeLines(kindKey, part, unread))
    rows.push_back(TwoWayCliText::WithoutKind(line, kindKey));
  return rows;
}

}  // namespace

// An empty entry comes first to set the section apart from what was logged before it.
void RunnerScaffold::LogSection(const LogSink& log, std::string_view textKey) {
  if (!log) return;
  log(LogEntry{""});
  log(LogEntry{Loc::Get(textKey)});
}

std::string_view RunnerScaffold::StageKey(BookComparisonStage stage) {
  switch (stage) {
    case BookComparisonStage::Names:
      return "Log.ComparingNames";
    case BookComparisonStage::Macros:
      return "Log.ComparingMacros";
    case BookComparisonStage::Queries:
      return "Log.ComparingQueries";
    default:
      // Charts end up here too: they have no heading of their own, so callers must not ask for one
      // at that stage.
      throw Core::Common::ArgumentOutOfRangeException("stage", "見出しのない段階");
  }
}

// Rows are indented by two spaces under their heading. An empty list logs the text of the given
// key instead, so a heading is never left without a line below it.
void RunnerScaffold::LogLines(const LogSink& log, const std::vector<std::string>& lines, std::string_view emptyKey) {
  if (!log) return;
  for (const auto& line : lines) log(LogEntry{"  " + line});
  if (lines.empty()) log(LogEntry{"  " + Loc::Get(emptyKey)});
}

// Logs the outcome of one finished stage. For names, macros and queries, a compared result takes
// precedence over an unread one; with neither, nothing is logged, not even the no-difference line,
// since nothing was compared.
void RunnerScaffold::LogStage(const LogSink& log, BookComparisonStage stage, const BookComparison& book) {
  if (!log) return;
  constexpr std::string_view kNoDiff = "Text.Result.NoDiff";
  switch (stage) {
    case BookComparisonStage::Charts:
      // Pairs with charts got no mark when their cells were done.
      for (const auto& pair : *book.SheetPairs) {
        if (!pair.Comparison || !pair.Comparison->HasAnyChart()) continue;
        // The entry carries the key of its sheet pair, which ties this late mark to that pair
        // rather than leaving it as plain text.
        log(LogEntry{"  " + TwoWayCliText::Format(TwoWayMarks::Of(pair, false)), true,
                     SheetUnitKey(pair.NameA, pair.NameB)});
      }
      break;
    case BookComparisonStage::Names:
      if (book.NameDiffs) {
        LogLines(log, TwoWayCliText::NameRows(**book.NameDiffs), kNoDiff);
      } else if (book.UnreadNames) {
        std::vector<std::string> rows;
        for (const auto& line : TwoWayCliText::UnreadNameLines(book))
          rows.push_back(TwoWayCliText::WithoutKind(line, "Line.Name"));
        LogLines(log, rows, kNoDiff);
      }
      break;
    case BookComparisonStage::Macros:
      if (book.Modules)
        LogLines(log, CodeRows(*book.Modules), kNoDiff);
      else if (book.UnreadModules)
        LogLines(log, UnreadCodeRows("Line.Macro", UnreadPart::Macros, book.UnreadModules), kNoDiff);
      break;
    case BookComparisonStage::Queries:
      if (book.Queries)
        LogLines(log, CodeRows(*book.Queries), kNoDiff);
      else if (book.UnreadQueries)
        LogLines(log, UnreadCodeRows("Line.Query", UnreadPart::Queries, book.UnreadQueries), kNoDiff);
      break;
  }
}

// The three-way counterpart differs in that it has no branch for unread parts: a part without a
// result logs nothing, and an empty result logs the unchanged mark.
void RunnerScaffold::LogStage(const LogSink& log, BookComparisonStage stage,
                              const Core::Comparison::ThreeWay::ThreeWayBookComparison& book) {
  if (!log) return;
  constexpr std::string_view kUnchanged = "Mark.Unchanged";
  const auto codeRows = [](const auto& units, bool isQuery) {
    std::vector<std::string> rows;
    for (const auto& unit : *units) rows.push_back(ThreeWayCliText::CodeUnitRow(unit, isQuery));
    return rows;
  };
  switch (stage) {
    case BookComparisonStage::Charts:
      // Only units with a chart in either two-way half are logged at this stage, each with its own
      // unit key.
      for (const auto& unit : book.Sheets)
        if (ReadFacts::HasCharts(unit)) log(LogEntry{"  " + ProgressText::Unit(unit), true, UnitKey(unit)});
      break;
    case BookComparisonStage::Names:
      if (book.Names) LogLines(log, ProgressText::Names(**book.Names), kUnchanged);
      break;
    case BookComparisonStage::Macros:
      if (book.Modules) LogLines(log, codeRows(*book.Modules, false), kUnchanged);
      break;
    case BookComparisonStage::Queries:
      if (book.Queries) LogLines(log, codeRows(*book.Queries, true), kUnchanged);
      break;
  }
}

// Joins the three names with a NUL before each, so that neighbouring names cannot run together:
// "AB" and "C" differ from "A" and "BC". An absent name leaves an empty part and keeps the others
// in position. A unit with O "S1", no A and B "S2" gives unit, S1, an empty part and S2.
std::string RunnerScaffold::UnitKey(const Core::Comparison::ThreeWay::ThreeWayUnitComparison& unit) {
  std::string key = "unit";
  for (const auto* name : {&unit.NameO, &unit.NameA, &unit.NameB}) {
    key += '\0';
    key += name->value_or("");
  }
  return key;
}

void RunnerScaffold::LogReadDiagnostics(const LogSink& log, const Diagnostics& diagnostics, bool threeWay) {
  if (!log) return;
  for (const auto& notice : ReadNotices::OfReadAndCompare(diagnostics, threeWay)) log(LogEntry{notice});
}

// The place of the painting notices depends on the roots. Without roots they join the read and
// date notices in one block; with roots they follow the list of painted folders, next to the
// output they concern.
void RunnerScaffold::LogPaintedRootsAndNotices(const LogSink& log, const Diagnostics& diagnostics, bool threeWay,
                                               const std::optional<std::vector<std::string>>& paintedRoots) {
  if (!log) return;
  auto notices = ReadNotices::OfReadAndCompare(diagnostics, threeWay);
  if (auto dates = ReadNotices::DateSystemMismatch(diagnostics)) notices.push_back(std::move(*dates));
  const auto painting = ReadNotices::OfPainting(diagnostics, threeWay);
  if (!paintedRoots) notices.insert(notices.end(), painting.begin(), painting.end());
  // The blank separator is written only when a notice follows it.
  if (!notices.empty()) {
    log(LogEntry{""});
    for (const auto& notice : notices) log(LogEntry{notice});
  }
  // Tests whether the list is present, not whether it has entries: an empty list still gets the
  // heading and the painting notices, which were held back from the block above.
  if (paintedRoots) {
    LogSection(log, "Log.PaintedFolders");
    for (const auto& root : *paintedRoots) log(LogEntry{"  " + root});
    for (const auto& notice : painting) log(LogEntry{notice});
  }
}

// At most one entry is logged, however many chart pairs the diagnostics hold.
void RunnerScaffold::LogUncomparedCharts(const LogSink& log, const Diagnostics& diagnostics) {
  if (!log) return;
  if (auto notice = ReadNotices::UncomparedChartsNotice(diagnostics)) log(LogEntry{std::move(*notice)});
}

}  // namespace Ruvex::UseCase
