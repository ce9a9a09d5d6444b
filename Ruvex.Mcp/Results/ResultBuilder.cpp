/*
 * Assembles the answer to a two-way comparison from the session that holds it. For picks the typed
 * entry point by the session's kind; each of those works out a mark and a way to render the text,
 * and all of them end in Build, which fills the payload. Cap, Note and Notices supply its text
 * parts, while ShortSummary reads the live result on its own and also handles three-way results.
 */
#include "Ruvex.Mcp/Results/ResultBuilder.h"

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Comparison/Books/TwoWayMarks.h"
#include "Ruvex.Core/Comparison/Pins/PinFilter.h"
#include "Ruvex.Core/Text/Utf8.h"
#include "Ruvex.Localization/Loc.h"
#include "Ruvex.Mcp/Results/ScoresView.h"
#include "Ruvex.Mcp/Results/SessionRows.h"
#include "Ruvex.UseCase/Results/ThreeWayCliText.h"
#include "Ruvex.UseCase/Results/TwoWayCliText.h"
#include "Ruvex.UseCase/RunLog/ReadNotices.h"

namespace Ruvex::Mcp::Results {

namespace {

using Sessions::ComparisonSession;
using UseCase::ComparisonKind;
using UseCase::TwoWayCliText;
namespace Comparison = Core::Comparison;

constexpr std::size_t kWeakestLines = 10;

// std::get throws when the variant holds another type, and an empty pointer is turned into the
// same exception, so callers have one failure to handle. The reference is only good while some
// shared_ptr keeps the object alive.
template <class T>
const T& LiveAs(const ComparisonSession::LiveComparison& live) {
  const auto& held = std::get<std::shared_ptr<const T>>(live);
  if (!held) throw std::bad_variant_access();
  return *held;
}

std::string PairLabel(const std::string& sheetA, const std::string& sheetB) {
  return "[" + sheetA + "] vs [" + sheetB + "]";
}

}  // namespace

CompareResult ResultBuilder::For(ComparisonSession& session) {
  // Held in a local so that its shared_ptr keeps the comparison alive while the payload is built
  // from a plain reference.
  const auto live = session.Comparison();
  switch (session.Kind) {
    case ComparisonKind::Sheet:
      return ForSheet(session, LiveAs<Comparison::SheetComparison>(live));
    case ComparisonKind::Workbook:
      return ForWorkbook(session, LiveAs<Comparison::BookComparison>(live));
    case ComparisonKind::Folder:
      return ForFolder(session, LiveAs<Comparison::FolderComparison>(live));
    case ComparisonKind::Tree:
      return ForTree(session, LiveAs<Comparison::TreeComparison>(live));
    default:
      throw Core::Common::ArgumentOutOfRangeException("session", "not a two-way comparison");
  }
}

CompareResult ResultBuilder::ForSheet(ComparisonSession& session, const Comparison::SheetComparison& comparison) {
  // The scores are worked out before Build runs, even when nothing differs; only the text is
  // deferred through the lambda.
  return Build(
      session, "sheet", Comparison::TwoWayMarks::OfSheetComparison(comparison),
      [&] { return TwoWayCliText::RenderSheet(comparison); }, ScoresView::Weakest(comparison, kWeakestLines));
}

CompareResult ResultBuilder::ForWorkbook(ComparisonSession& session, const Comparison::BookComparison& comparison) {
  return Build(
      session, "workbook", Comparison::TwoWayMarks::Of(comparison),
      [&] { return TwoWayCliText::RenderBook(comparison, false); }, std::nullopt);
}

CompareResult ResultBuilder::ForFolder(ComparisonSession& session, const Comparison::FolderComparison& comparison) {
  return Build(
      session, "folder", Comparison::TwoWayMarks::Of(comparison),
      [&] { return TwoWayCliText::RenderFolder(comparison, false); }, std::nullopt);
}

CompareResult ResultBuilder::ForTree(ComparisonSession& session, const Comparison::TreeComparison& comparison) {
  return Build(
      session, "tree", Comparison::TwoWayMarks::Of(comparison),
      [&] {
        // A side without a source path is labelled "/".
        return TwoWayCliText::RenderTree(comparison, session.SrcA.value_or("/"), session.SrcB.value_or("/"), false,
                                         false, std::nullopt);
      },
      std::nullopt);
}

// The difference flag comes from the mark, while the counts come from the session's rows, so the
// two have separate sources and must agree about what counts as a change.
CompareResult ResultBuilder::Build(ComparisonSession& session, std::string kind, const Comparison::TwoWayMark& mark,
                                   const TextProducer& text, std::optional<SheetScoresView> scores) {
  const auto rows = SessionRows::Of(session);
  CompareResult result;
  result.comparisonId = session.Id;
  result.kind = std::move(kind);
  result.hasDiff = mark.Any();
  result.counts = SessionRows::Counts(*rows, false);
  // Rendering is skipped for equal inputs, which leaves the text empty.
  result.diffText = result.hasDiff ? Cap(text()) : std::string();
  result.outputPaths = session.OutputPaths;
  result.reportPath = session.ReportPath;
  result.note = Note(session);
  result.scores = std::move(scores);
  // A session without options reports the defaults, so the settings are filled in either way.
  result.effectiveSettings =
      EffectiveSettingsView::From(session.Options ? *session.Options : Comparison::ComparisonOptions::Default());
  result.notices = Notices(session);
  return result;
}

std::string ResultBuilder::Cap(std::string_view text) {
  // The limit counts UTF-16 units but the cut needs a byte offset. 4000 Japanese characters of
  // three UTF-8 bytes each give 12000 bytes, so the limit must not be used as an index into the
  // text.
  if (Core::Text::Utf16Length(text) <= TextLimit) return std::string(text);
  // The bytes of the first 4000 units, ending before a code point that would straddle the limit.
  const std::size_t head = Core::Text::ByteOffsetOfUtf16(text, TextLimit);
  const auto lineFeed = text.substr(0, head).rfind('\n');
  // Cutting just after the line feed keeps a CRLF pair whole. If the last one within the limit is
  // at byte 3950, 3951 bytes are kept. The continuation note comes on top, so the result can
  // exceed the limit.
  if (lineFeed != std::string_view::npos) return std::string(text.substr(0, lineFeed + 1)) + std::string(Continuation);
  // Reached only when the kept part has no line feed. The search covers the whole text, so the
  // added break follows the style used further down.
  const std::string_view lineBreak = text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
  return std::string(text.substr(0, head)) + std::string(lineBreak) + std::string(Continuation);
}

std::string ResultBuilder::Note(const ComparisonSession& session) {
  std::string note;
  // A forked session names both its own id and its parent's, and this passage comes before the
  // general guidance.
  if (session.ParentId)
    note += "これは新しい比較 " + session.Id + "（" + *session.ParentId + " からフォーク）。前の比較 " +
            *session.ParentId +
            " はそのまま残っているので、get_details で両方を取れば前後（対応・差分）を比較できます。";
  note +=
      "詳細は get_details(comparisonId) で行を読めます（target "
      "省略＝フォルダ・ブック・シートなどの行、target＝その行の "
      "path でその下の行）。着色ブックと比較結果レポートは open_in_excel(comparisonId) で開けます。";
  note +=
      "差分が不自然に多い・行/列の対応が疑わしいときは、まず get_details の "
      "scope=\"scores\"（差分を含む対を一致率の低い順に）で対応の確からしさを確認してください。条件（settings/"
      "重み）を変えて再実行は adjust を使ってください（指定した条件だけ変わり、対応は自動で再導出・新 id "
      "を作ります）。";
  // These kinds span many workbooks, so the reader is sent to a single workbook comparison before
  // adjusting its alignment.
  if (session.Kind == ComparisonKind::Folder || session.Kind == ComparisonKind::Tree)
    note +=
        "特定のブックの行/列の対応（重み・ピン）を調整するには、そのブックを compare_workbooks "
        "で比較し直してから adjust してください。";
  return note;
}

std::optional<std::vector<std::string>> ResultBuilder::Notices(const ComparisonSession& session) {
  // Three-way sessions are accepted here although For rejects them, and the read notices are told
  // which sort they describe.
  const bool threeWay = session.IsThreeWay() || session.IsThreeWayFolder();
  std::vector<std::string> notices = UseCase::ReadNotices::Of(session.ReadDiagnostics, threeWay);
  if (auto dates = UseCase::ReadNotices::DateSystemMismatch(session.ReadDiagnostics))
    notices.push_back(std::move(*dates));
  // One notice for each recorded pair, such as "[Sales] vs [Sales]: " followed by the localized
  // message.
  for (const auto& [sheetA, sheetB] : session.LowMemoryPairs)
    notices.push_back(PairLabel(sheetA, sheetB) + ": " + Localization::Loc::Get("Log.LowMemoryFallback"));
  // Pins count as ignored when gaps are not considered on their axis. Rows and columns are tested
  // separately, so both notices can appear.
  if (session.Options) {
    const auto& options = *session.Options;
    // A workbook comparison keeps its pins per sheet; they are dropped alike.
    if (!options.ConsiderRowGaps && Comparison::PinFilter::HasRowPinsOnAnySheet(options))
      notices.push_back(Localization::Loc::Get("Mcp.PinsIgnored.Row"));
    if (!options.ConsiderColumnGaps && Comparison::PinFilter::HasColumnPinsOnAnySheet(options))
      notices.push_back(Localization::Loc::Get("Mcp.PinsIgnored.Column"));
  }
  // Returning none instead of an empty list keeps the key out of the JSON.
  if (notices.empty()) return std::nullopt;
  return notices;
}

std::string ResultBuilder::ShortSummary(const ComparisonSession& session) {
  const auto live = session.Comparison();
  // Unlike For, this goes by the type actually held and not by the session's kind, so it cannot
  // fail on a mismatch between them.
  return std::visit(
      [](const auto& held) -> std::string {
        using Held = std::decay_t<decltype(held)>;
        // The branch must be chosen at compile time, since monostate cannot be tested or
        // dereferenced like the pointers below.
        if constexpr (std::is_same_v<Held, std::monostate>) {
          return {};
        } else {
          if (!held) return {};
          // Sheets need their own mark function and the two three-way types their own summary.
          // Whatever else the variant holds falls to the last branch, so a new alternative must
          // work with TwoWayMarks::Of or get a branch here.
          if constexpr (std::is_same_v<Held, std::shared_ptr<const Comparison::SheetComparison>>)
            return TwoWayCliText::Format(Comparison::TwoWayMarks::OfSheetComparison(*held));
          else if constexpr (std::is_same_v<Held,
                                            std::shared_ptr<const Comparison::ThreeWay::ThreeWayBookComparison>> ||
                             std::is_same_v<Held, std::shared_ptr<const Comparison::ThreeWay::ThreeWayTreeComparison>>)
            return UseCase::ThreeWayCliText::Summary(held.get());
          else
            return TwoWayCliText::Format(Comparison::TwoWayMarks::Of(*held));
        }
      },
      live);
}

}  // namespace Ruvex::Mcp::Results
