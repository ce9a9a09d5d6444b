/*
 * Builds and joins the records of what could not be read, compared or painted in workbooks. The
 * lists are shared pointers to const vectors: a With method copies the record, which is cheap, and
 * puts a new list in place of an old one, so records that share a list never see each other's
 * changes. No list pointer may be null, because IsEmpty, Concat and ListText dereference them
 * unchecked; the constructor fills them with shared empty lists. Items can start without a side or
 * path, get them from Labeled, and be joined with those of other records by Merge.
 */
#include "Ruvex.Excel/Errors/BookReadDiagnostics.h"

#include "Ruvex.Core/Common/ArgumentErrors.h"

namespace Ruvex::Excel {

namespace {

using Items = BookReadDiagnostics::Items;
using Groups = BookReadDiagnostics::Groups;
using Books = BookReadDiagnostics::Books;
using Texts = BookReadDiagnostics::Texts;

// One empty list serves the whole process. As a local static it is created on first use, which is
// thread-safe and does not depend on the order in which other statics are set up. The three
// functions below do the same for their list types.
const Items& NoItems() {
  static const Items empty = std::make_shared<const std::vector<DiagnosticItem>>();
  return empty;
}
const Groups& NoGroups() {
  static const Groups empty = std::make_shared<const std::vector<std::vector<DiagnosticItem>>>();
  return empty;
}
const Books& NoBooks() {
  static const Books empty = std::make_shared<const std::vector<UnpaintedBook>>();
  return empty;
}
const Texts& NoTexts() {
  static const Texts empty = std::make_shared<const std::vector<std::string>>();
  return empty;
}

// Joins two lists with a's entries first and without dropping duplicates. When one side is empty
// the other's pointer is returned, so nothing is copied; only two filled lists lead to a new
// vector.
template <class P>
P Concat(const P& a, const P& b) {
  if (b->empty()) return a;
  if (a->empty()) return b;
  auto v = *a;
  v.insert(v.end(), b->begin(), b->end());
  return std::make_shared<const typename P::element_type>(std::move(v));
}

// Copies the list before adding to it, because other records may still point to the old one.
template <class P, class T>
P Append(const P& a, T value) {
  auto v = *a;
  v.push_back(std::move(value));
  return std::make_shared<const typename P::element_type>(std::move(v));
}

// Builds a new list from the labeled form of each item; an empty list is returned as it is.
Items Relabel(const Items& items, const std::string& side, const std::string& path) {
  if (items->empty()) return items;
  std::vector<DiagnosticItem> v;
  v.reserve(items->size());
  for (const auto& item : *items) v.push_back(item.Labeled(side, path));
  return std::make_shared<const std::vector<DiagnosticItem>>(std::move(v));
}

// ListText picks among these overloads by element type. They have to be declared before it: for
// std::string and vectors, argument-dependent lookup does not search this unnamed namespace, so a
// later overload would not be found.
std::string Text(const DiagnosticItem& d) { return d.ToString(); }
std::string Text(const std::string& s) { return s; }
std::string Text(const std::vector<DiagnosticItem>& group) {
  std::string out = "[";
  // The separator goes before each item but the first: two items give "[a, b]", an empty group
  // gives "[]".
  for (std::size_t i = 0; i < group.size(); ++i) out += (i ? ", " : "") + group[i].ToString();
  return out + "]";
}
std::string Text(const UnpaintedBook& b) {
  // An absent reason or detail is printed as empty text.
  return "UnpaintedBook { Path = " + b.Path + ", Reason = " + (b.Reason ? ToString(*b.Reason) : "") +
         ", Detail = " + b.Detail.value_or("") + " }";
}
template <class P>
std::string ListText(const P& p) {
  std::string out = "[";
  for (std::size_t i = 0; i < p->size(); ++i) out += (i ? ", " : "") + Text((*p)[i]);
  return out + "]";
}

}  // namespace

// Sets every list to a shared empty one, which is what makes the unchecked dereferences elsewhere
// valid. A new list field needs its entry here too.
BookReadDiagnostics::BookReadDiagnostics(int uncachedFormulaCells, int affectedBooks)
    : uncached_(uncachedFormulaCells),
      affected_(affectedBooks),
      charts_(NoItems()),
      objects_(NoItems()),
      nameBooks_(NoItems()),
      macroBooks_(NoItems()),
      queryBooks_(NoItems()),
      stylesBooks_(NoItems()),
      folders_(NoItems()),
      names_(NoItems()),
      dateMismatch_(NoGroups()),
      uncomparedCharts_(NoGroups()),
      unpainted_(NoItems()),
      unpaintedBooks_(NoBooks()),
      stylesReduced_(NoItems()),
      fuzzyFolders_(NoTexts()),
      fuzzyBooks_(NoTexts()) {}

const BookReadDiagnostics& BookReadDiagnostics::Empty() {
  static const BookReadDiagnostics empty(0, 0);
  return empty;
}

// Keeps the shared empty list in use when there is nothing to store, and otherwise moves the items
// into a new one.
Items BookReadDiagnostics::ItemsOf(std::vector<DiagnosticItem> items) {
  if (items.empty()) return NoItems();
  return std::make_shared<const std::vector<DiagnosticItem>>(std::move(items));
}

// Describes a single book, whose side and path are not known yet. Each flag that is set gives its
// list one item without details, standing for the book itself; Labeled can add side and path
// later. Each pair in names becomes an item with its reason.
BookReadDiagnostics BookReadDiagnostics::ForExtras(bool n, bool m, bool q,
                                                   const std::vector<std::pair<std::string, std::string>>& names) {
  BookReadDiagnostics d = Empty();
  const DiagnosticItem book = DiagnosticItem::Unlabeled(std::nullopt, std::nullopt, std::nullopt);
  if (n) d.nameBooks_ = ItemsOf({book});
  if (m) d.macroBooks_ = ItemsOf({book});
  if (q) d.queryBooks_ = ItemsOf({book});
  std::vector<DiagnosticItem> items;
  for (const auto& [item, reason] : names) items.push_back(DiagnosticItem::Unlabeled(std::nullopt, item, reason));
  d.names_ = ItemsOf(std::move(items));
  return d;
}

// Looks at both counts and all fifteen lists. A field added to the record must be added here, in
// Merge and in ToString, or its content is overlooked or lost.
bool BookReadDiagnostics::IsEmpty() const noexcept {
  return uncached_ == 0 && affected_ == 0 && charts_->empty() && objects_->empty() && nameBooks_->empty() &&
         macroBooks_->empty() && queryBooks_->empty() && stylesBooks_->empty() && folders_->empty() &&
         names_->empty() && dateMismatch_->empty() && uncomparedCharts_->empty() && unpainted_->empty() &&
         unpaintedBooks_->empty() && stylesReduced_->empty() && fuzzyFolders_->empty() && fuzzyBooks_->empty();
}

// Both lists are replaced by what these sheets report, even when that is nothing, so earlier
// entries do not survive. A sheet can appear in both.
BookReadDiagnostics BookReadDiagnostics::WithUnreadableSheetContent(
    const std::vector<std::shared_ptr<const Core::Model::Sheet>>& sheets) const {
  BookReadDiagnostics d = *this;
  std::vector<DiagnosticItem> charts, objects;
  for (const auto& sheet : sheets) {
    // Only the local copy has been touched so far, so throwing here leaves this record as it was.
    if (!sheet) throw Core::Common::ArgumentNullException("sheets");
    if (sheet->ChartsUnreadable())
      charts.push_back(DiagnosticItem::Unlabeled(sheet->Name(), std::nullopt, std::nullopt));
    if (sheet->ObjectsUnreadable())
      objects.push_back(DiagnosticItem::Unlabeled(sheet->Name(), std::nullopt, std::nullopt));
  }
  d.charts_ = ItemsOf(std::move(charts));
  d.objects_ = ItemsOf(std::move(objects));
  return d;
}

BookReadDiagnostics BookReadDiagnostics::WithUnreadableStyles() const {
  BookReadDiagnostics d = *this;
  // The whole book is meant, so one item without sheet or name is enough; calling this twice still
  // leaves one.
  d.stylesBooks_ = ItemsOf({DiagnosticItem::Unlabeled(std::nullopt, std::nullopt, std::nullopt)});
  return d;
}

// Relabels the lists named here and carries the others over unchanged. Folder items and date
// system groups are created with side and path, so they do not need it.
BookReadDiagnostics BookReadDiagnostics::Labeled(const std::string& side, const std::string& path) const {
  BookReadDiagnostics d = *this;
  for (Items* items : {&d.charts_, &d.objects_, &d.nameBooks_, &d.macroBooks_, &d.queryBooks_, &d.stylesBooks_,
                       &d.names_, &d.unpainted_}) {
    *items = Relabel(*items, side, path);
  }
  return d;
}

// Adds one group with an item for each side, after the groups already there; an empty argument
// clears them all instead. The flags are not compared here: the caller decides that there is a
// mismatch. A side with uses1904 true and one with false give a group of two items, holding
// "Log.DateSystem.1904" and "Log.DateSystem.1900".
BookReadDiagnostics BookReadDiagnostics::WithDateSystemMismatch(
    const std::vector<std::tuple<std::string, std::string, bool>>& sides) const {
  BookReadDiagnostics d = *this;
  if (sides.empty()) {
    d.dateMismatch_ = NoGroups();
    return d;
  }
  std::vector<DiagnosticItem> group;
  for (const auto& [side, path, uses1904] : sides) {
    group.push_back({side, path, std::nullopt, uses1904 ? "Log.DateSystem.1904" : "Log.DateSystem.1900", std::nullopt});
  }
  d.dateMismatch_ = Append(dateMismatch_, std::move(group));
  return d;
}

// Replaces the groups rather than adding to them, unlike WithDateSystemMismatch.
BookReadDiagnostics BookReadDiagnostics::WithUncomparedCharts(std::vector<std::vector<DiagnosticItem>> groups) const {
  BookReadDiagnostics d = *this;
  d.uncomparedCharts_ =
      groups.empty() ? NoGroups() : std::make_shared<const std::vector<std::vector<DiagnosticItem>>>(std::move(groups));
  return d;
}

BookReadDiagnostics BookReadDiagnostics::WithUnreadableFolder(const std::string& side, const std::string& path) const {
  BookReadDiagnostics d = *this;
  // Folders add up over repeated calls, and the same folder given twice is listed twice.
  d.folders_ = Append(folders_, DiagnosticItem{side, path, std::nullopt, std::nullopt, std::nullopt});
  return d;
}

BookReadDiagnostics BookReadDiagnostics::WithUnpaintedItems(std::vector<DiagnosticItem> items) const {
  BookReadDiagnostics d = *this;
  // The given items take the place of the earlier ones; an empty vector clears the list.
  d.unpainted_ = ItemsOf(std::move(items));
  return d;
}

BookReadDiagnostics BookReadDiagnostics::WithStylesReducedBooks(std::vector<DiagnosticItem> items) const {
  BookReadDiagnostics d = *this;
  d.stylesReduced_ = ItemsOf(std::move(items));
  return d;
}

BookReadDiagnostics BookReadDiagnostics::WithUnpaintedBooks(std::vector<UnpaintedBook> books) const {
  BookReadDiagnostics d = *this;
  // An empty vector goes back to the shared empty list, so clearing allocates nothing.
  d.unpaintedBooks_ = books.empty() ? NoBooks() : std::make_shared<const std::vector<UnpaintedBook>>(std::move(books));
  return d;
}

BookReadDiagnostics BookReadDiagnostics::WithFuzzyFallbackFolder(const std::optional<std::string>& label) const {
  BookReadDiagnostics d = *this;
  // Each call adds one entry, even without a label: the empty text keeps the fallback counted.
  d.fuzzyFolders_ = Append(fuzzyFolders_, label.value_or(""));
  return d;
}

BookReadDiagnostics BookReadDiagnostics::WithFuzzyFallbackBook(const std::optional<std::string>& label) const {
  BookReadDiagnostics d = *this;
  // A missing label is stored as empty text, which marks the entry for
  // WithFuzzyFallbackBooksLabeled to fill in.
  d.fuzzyBooks_ = Append(fuzzyBooks_, label.value_or(""));
  return d;
}

// Fills in the label where none was known and leaves the others alone: with the label "b", the
// entries "", "x", "" become "b", "x", "b". The first loop only looks for an empty entry, so that
// a record without one is returned with its list still shared.
BookReadDiagnostics BookReadDiagnostics::WithFuzzyFallbackBooksLabeled(const std::string& label) const {
  bool any = false;
  for (const auto& s : *fuzzyBooks_) any |= s.empty();
  if (!any) return *this;
  auto v = *fuzzyBooks_;
  for (auto& s : v) {
    if (s.empty()) s = label;
  }
  BookReadDiagnostics d = *this;
  d.fuzzyBooks_ = std::make_shared<const std::vector<std::string>>(std::move(v));
  return d;
}

BookReadDiagnostics BookReadDiagnostics::WithoutUncachedFormulas() const {
  BookReadDiagnostics d = *this;
  d.uncached_ = 0;
  return d;
}

// Adds the counts and joins the lists, this record's entries first. Nothing is matched up or
// deduplicated, so merging a record with itself doubles it: 3 uncached cells become 6. Merging
// with an empty record changes nothing.
BookReadDiagnostics BookReadDiagnostics::Merge(const BookReadDiagnostics& o) const {
  BookReadDiagnostics d(uncached_ + o.uncached_, affected_ + o.affected_);
  d.charts_ = Concat(charts_, o.charts_);
  d.objects_ = Concat(objects_, o.objects_);
  d.nameBooks_ = Concat(nameBooks_, o.nameBooks_);
  d.macroBooks_ = Concat(macroBooks_, o.macroBooks_);
  d.queryBooks_ = Concat(queryBooks_, o.queryBooks_);
  d.stylesBooks_ = Concat(stylesBooks_, o.stylesBooks_);
  d.folders_ = Concat(folders_, o.folders_);
  d.names_ = Concat(names_, o.names_);
  d.dateMismatch_ = Concat(dateMismatch_, o.dateMismatch_);
  d.uncomparedCharts_ = Concat(uncomparedCharts_, o.uncomparedCharts_);
  d.unpainted_ = Concat(unpainted_, o.unpainted_);
  d.unpaintedBooks_ = Concat(unpaintedBooks_, o.unpaintedBooks_);
  d.stylesReduced_ = Concat(stylesReduced_, o.stylesReduced_);
  d.fuzzyFolders_ = Concat(fuzzyFolders_, o.fuzzyFolders_);
  d.fuzzyBooks_ = Concat(fuzzyBooks_, o.fuzzyBooks_);
  return d;
}

// Merges from left to right, so entries keep the order of the records; no records give an empty
// one.
BookReadDiagnostics BookReadDiagnostics::MergeAll(const std::vector<BookReadDiagnostics>& records) {
  BookReadDiagnostics d = Empty();
  for (const auto& r : records) d = d.Merge(r);
  return d;
}

// Prints the stored fields first, apart from one flag among them, and then the values derived from
// them. The chain relies on num returning a std::string: it turns the first literal into a string,
// and everything after that is appended to it.
std::string BookReadDiagnostics::ToString() const {
  auto flag = [](bool b) { return b ? "True" : "False"; };
  auto num = [](int n) { return std::to_string(n); };
  return "BookReadDiagnostics { UncachedFormulaCells = " + num(uncached_) + ", AffectedBooks = " + num(affected_) +
         ", UnreadableChartSheetItems = " + ListText(charts_) + ", UnreadableObjectSheetItems = " + ListText(objects_) +
         ", UnreadableNameBookItems = " + ListText(nameBooks_) +
         ", UnreadableMacroBookItems = " + ListText(macroBooks_) +
         ", UnreadableQueryBookItems = " + ListText(queryBooks_) +
         ", UnreadableStylesBookItems = " + ListText(stylesBooks_) + ", UnreadableFolderItems = " + ListText(folders_) +
         ", HasUnreadableStyles = " + flag(HasUnreadableStyles()) + ", UnreadableNameItems = " + ListText(names_) +
         ", DateSystemMismatchItems = " + ListText(dateMismatch_) +
         ", UncomparedChartSheetItems = " + ListText(uncomparedCharts_) +
         ", UnpaintedItemList = " + ListText(unpainted_) + ", UnpaintedBooks = " + ListText(unpaintedBooks_) +
         ", StylesReducedBooks = " + ListText(stylesReduced_) + ", FuzzyFallbackFolders = " + ListText(fuzzyFolders_) +
         ", FuzzyFallbackBooks = " + ListText(fuzzyBooks_) +
         ", UnreadableChartSheets = " + num(UnreadableChartSheets()) +
         ", UnreadableObjectSheets = " + num(UnreadableObjectSheets()) +
         ", UnreadableNameBooks = " + num(UnreadableNameBooks()) +
         ", UnreadableMacroBooks = " + num(UnreadableMacroBooks()) +
         ", UnreadableQueryBooks = " + num(UnreadableQueryBooks()) + ", UnreadableNames = " + num(UnreadableNames()) +
         ", DateSystemMismatchPairs = " + num(DateSystemMismatchPairs()) +
         ", UncomparedChartSheets = " + num(UncomparedChartSheets()) + ", UnpaintedItems = " + num(UnpaintedItems()) +
         ", HasUncachedFormulas = " + flag(HasUncachedFormulas()) +
         ", HasDateSystemMismatch = " + flag(HasDateSystemMismatch()) +
         ", HasUnreadableCharts = " + flag(HasUnreadableCharts()) +
         ", HasFuzzyMatchingFallbacks = " + flag(HasFuzzyMatchingFallbacks()) +
         ", HasSheetFuzzyMatchingFallbacks = " + flag(HasSheetFuzzyMatchingFallbacks()) +
         ", IsEmpty = " + flag(IsEmpty()) + " }";
}

}  // namespace Ruvex::Excel
