/*
 * Turns the diagnostics gathered while reading, comparing and painting into localized log texts,
 * one string per notice. A notice starts with a heading looked up by key and gains one indented
 * line per item or group. AddListed and Grouped yield nothing for an empty list, while the fuzzy
 * fallback texts rely on their caller to check first. The order of the calls is the order of the
 * notices in the log. No state is kept between calls, and the three-way flag only selects other
 * text keys.
 */
#include "Ruvex.UseCase/RunLog/ReadNotices.h"

#include <iterator>

#include "Ruvex.Localization/Loc.h"

namespace Ruvex::UseCase {

using Excel::DiagnosticItem;
using Localization::Loc;

namespace {

// The line break leads each line, so a notice of two items reads heading, break, item, break,
// item, with no trailing break to trim.
constexpr std::string_view kNoticeIndent = "\n  ";

// The heading is added lazily, with the first label that is not empty. Labels {"", "B"} give the
// heading under key and one line "B"; labels {""} leave the notice empty, so the text under
// flatKey, which has no list, is returned instead.
std::string LabelledFallbackNotice(const std::vector<std::string>& labels, std::string_view key,
                                   std::string_view flatKey) {
  std::string notice;
  for (const auto& label : labels) {
    if (label.empty()) continue;
    if (notice.empty()) notice = Loc::Get(key);
    notice += kNoticeIndent;
    notice += label;
  }
  return notice.empty() ? Loc::Get(flatKey) : notice;
}

}  // namespace

std::vector<std::string> ReadNotices::OfReadAndCompare(const Diagnostics& d, bool threeWay) {
  std::vector<std::string> notices;
  if (d.UncachedFormulaCells() > 0)
    notices.push_back(Loc::Format(threeWay ? "Log.UncachedFormulas3" : "Log.UncachedFormulas", d.UncachedFormulaCells(),
                                  d.AffectedBooks()));
  // The fallback texts are never empty-handed: they return the flat wording even for an empty
  // list, so the list has to be tested here.
  if (!d.FuzzyFallbackFolders()->empty()) notices.push_back(FuzzyFallbackNotice(d));
  if (!d.FuzzyFallbackBooks()->empty()) notices.push_back(SheetFuzzyFallbackNotice(d));
  AddListed(notices, "Log.UnreadableCharts", *d.UnreadableChartSheetItems());
  AddListed(notices, "Log.UnreadableObjects", *d.UnreadableObjectSheetItems());
  if (auto charts = UncomparedChartsNotice(d)) notices.push_back(std::move(*charts));
  AddListed(notices, "Log.UnreadableNameBooks", *d.UnreadableNameBookItems());
  AddListed(notices, "Log.UnreadableNames", *d.UnreadableNameItems());
  AddListed(notices, "Log.UnreadableMacroBooks", *d.UnreadableMacroBookItems());
  AddListed(notices, "Log.UnreadableQueryBooks", *d.UnreadableQueryBookItems());
  AddListed(notices, "Log.UnreadableStyles", *d.UnreadableStylesBookItems());
  AddListed(notices, "Log.UnreadableFolders", *d.UnreadableFolderItems());
  return notices;
}

std::vector<std::string> ReadNotices::OfPainting(const Diagnostics& d, bool threeWay) {
  std::vector<std::string> notices;
  AddListed(notices, threeWay ? "Log.UnpaintedItems3" : "Log.UnpaintedItems", *d.UnpaintedItemList());
  AddListed(notices, "Log.StylesReduced", *d.StylesReducedBooks());
  // These entries are not DiagnosticItem values, so AddListed cannot take them and its pattern is
  // repeated with UnpaintedBookLine.
  if (!d.UnpaintedBooks()->empty()) {
    std::string notice = Loc::Get(threeWay ? "Log.UnpaintedBooks3" : "Log.UnpaintedBooks");
    for (const auto& book : *d.UnpaintedBooks()) {
      notice += kNoticeIndent;
      notice += UnpaintedBookLine(book);
    }
    notices.push_back(std::move(notice));
  }
  return notices;
}

std::optional<std::string> ReadNotices::DateSystemMismatch(const Diagnostics& d) {
  const auto& groups = *d.DateSystemMismatchItems();
  if (groups.empty()) return std::nullopt;
  // The wording follows from the items rather than from a flag: a single item with side "O" in any
  // group selects the three-way heading, while groups with only "A" and "B" keep the two-way one.
  bool threeWay = false;
  for (const auto& group : groups)
    for (const auto& item : group) threeWay = threeWay || item.Side == "O";
  return Grouped(threeWay ? "Log.DateSystemMismatch3" : "Log.DateSystemMismatch", groups);
}

std::optional<std::string> ReadNotices::UncomparedChartsNotice(const Diagnostics& d) {
  return Grouped("Log.UncomparedCharts", *d.UncomparedChartSheetItems());
}

void ReadNotices::AddListed(std::vector<std::string>& notices, std::string_view headingKey,
                            const std::vector<DiagnosticItem>& items) {
  if (items.empty()) return;
  std::string notice = Loc::Get(headingKey);
  for (const auto& item : items) {
    notice += kNoticeIndent;
    notice += ItemText(item);
  }
  notices.push_back(std::move(notice));
}

std::optional<std::string> ReadNotices::Grouped(std::string_view headingKey,
                                                const std::vector<std::vector<DiagnosticItem>>& groups) {
  if (groups.empty()) return std::nullopt;
  std::string notice = Loc::Get(headingKey);
  for (const auto& group : groups) {
    notice += kNoticeIndent;
    // Items of one group share a line, parted by two spaces, so sides that belong together are
    // read together.
    for (std::size_t i = 0; i < group.size(); ++i) {
      if (i > 0) notice += "  ";
      notice += ItemText(group[i]);
    }
  }
  return notice;
}

std::string ReadNotices::ItemText(const DiagnosticItem& item) {
  std::string text;
  if (!item.Side.empty() || !item.Path.empty()) text = item.Side + ":[" + item.Path + "]";
  // The space before the bracket is needed only after a side and path: "A:[b.xlsx] [S1]", but
  // plain "[S1]" when both are empty.
  if (item.Sheet) text += (text.empty() ? "[" : " [") + *item.Sheet + "]";
  if (item.Item) {
    if (!text.empty()) text += ' ';
    text += item.Item->size() > 3 && item.Item->starts_with("Log.") ? Loc::Get(*item.Item) : *item.Item;
  }
  // A reason is looked up as a text key in every case, unlike the item, which is shown as it
  // stands unless it has the key prefix.
  if (item.Reason) {
    if (!text.empty()) text += "  ";
    text += Loc::Get(*item.Reason);
  }
  return text;
}

std::string ReadNotices::FuzzyFallbackNotice(const Diagnostics& d) {
  return LabelledFallbackNotice(*d.FuzzyFallbackFolders(), "Log.FuzzyMatchingFallback",
                                "Log.FuzzyMatchingFallbackFlat");
}

std::string ReadNotices::SheetFuzzyFallbackNotice(const Diagnostics& d) {
  return LabelledFallbackNotice(*d.FuzzyFallbackBooks(), "Log.FuzzyMatchingFallbackSheets",
                                "Log.FuzzyMatchingFallbackSheetsFlat");
}

std::string ReadNotices::UnpaintedBookLine(const Excel::UnpaintedBook& book) {
  std::string line = "[" + book.Path + "]  ";
  // A detail text wins over the reason code. With neither set, the comparisons below all fail and
  // the general "Log.PaintFailed" stays.
  if (book.Detail) return line + *book.Detail;
  std::string_view key = "Log.PaintFailed";
  if (book.Reason == Excel::NotPaintedReason::StrictOoxml) key = "Log.StrictNotPainted";
  if (book.Reason == Excel::NotPaintedReason::Biff5) key = "Log.Biff5NotPainted";
  if (book.Reason == Excel::NotPaintedReason::TooManyStyles) key = "Log.TooManyStylesNotPainted";
  return line + Loc::Get(key);
}

std::vector<std::string> ReadNotices::Of(const Diagnostics& diagnostics, bool threeWay) {
  auto notices = OfReadAndCompare(diagnostics, threeWay);
  auto painting = OfPainting(diagnostics, threeWay);
  notices.insert(notices.end(), std::make_move_iterator(painting.begin()), std::make_move_iterator(painting.end()));
  return notices;
}

}  // namespace Ruvex::UseCase
