#pragma once
// The immutable record of every non-fatal notice of a comparison run: formula
// cells without saved results, unreadable charts, objects, names, macros,
// queries and styles, unlisted folders, date-system mismatches, charts not
// compared, elements and books not painted, reduced styles and fuzzy-name
// fallbacks. Every change gives a new record; collections are shared and
// compare by identity, so records derived without new notices stay equal.

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "Ruvex.Core/Model/Sheet.h"
#include "Ruvex.Excel/Errors/DiagnosticItem.h"
#include "Ruvex.Excel/Painting/UnpaintedBook.h"

namespace Ruvex::Excel {

class BookReadDiagnostics {
 public:
  using Items = std::shared_ptr<const std::vector<DiagnosticItem>>;
  using Groups = std::shared_ptr<const std::vector<std::vector<DiagnosticItem>>>;
  using Books = std::shared_ptr<const std::vector<UnpaintedBook>>;
  using Texts = std::shared_ptr<const std::vector<std::string>>;

  BookReadDiagnostics(int uncachedFormulaCells, int affectedBooks);
  static const BookReadDiagnostics& Empty();

  // (names, macros, queries unreadable; single names as (item, reason)).
  static BookReadDiagnostics ForExtras(bool namesUnreadable, bool macrosUnreadable, bool queriesUnreadable,
                                       const std::vector<std::pair<std::string, std::string>>& names);

  int UncachedFormulaCells() const noexcept { return uncached_; }
  int AffectedBooks() const noexcept { return affected_; }
  const Items& UnreadableChartSheetItems() const noexcept { return charts_; }
  const Items& UnreadableObjectSheetItems() const noexcept { return objects_; }
  const Items& UnreadableNameBookItems() const noexcept { return nameBooks_; }
  const Items& UnreadableMacroBookItems() const noexcept { return macroBooks_; }
  const Items& UnreadableQueryBookItems() const noexcept { return queryBooks_; }
  const Items& UnreadableStylesBookItems() const noexcept { return stylesBooks_; }
  const Items& UnreadableFolderItems() const noexcept { return folders_; }
  bool HasUnreadableStyles() const noexcept { return !stylesBooks_->empty(); }
  const Items& UnreadableNameItems() const noexcept { return names_; }
  const Groups& DateSystemMismatchItems() const noexcept { return dateMismatch_; }
  const Groups& UncomparedChartSheetItems() const noexcept { return uncomparedCharts_; }
  const Items& UnpaintedItemList() const noexcept { return unpainted_; }
  const Books& UnpaintedBooks() const noexcept { return unpaintedBooks_; }
  const Items& StylesReducedBooks() const noexcept { return stylesReduced_; }
  const Texts& FuzzyFallbackFolders() const noexcept { return fuzzyFolders_; }
  const Texts& FuzzyFallbackBooks() const noexcept { return fuzzyBooks_; }

  int UnreadableChartSheets() const noexcept { return static_cast<int>(charts_->size()); }
  int UnreadableObjectSheets() const noexcept { return static_cast<int>(objects_->size()); }
  int UnreadableNameBooks() const noexcept { return static_cast<int>(nameBooks_->size()); }
  int UnreadableMacroBooks() const noexcept { return static_cast<int>(macroBooks_->size()); }
  int UnreadableQueryBooks() const noexcept { return static_cast<int>(queryBooks_->size()); }
  int UnreadableNames() const noexcept { return static_cast<int>(names_->size()); }
  int DateSystemMismatchPairs() const noexcept { return static_cast<int>(dateMismatch_->size()); }
  int UncomparedChartSheets() const noexcept { return static_cast<int>(uncomparedCharts_->size()); }
  int UnpaintedItems() const noexcept { return static_cast<int>(unpainted_->size()); }
  bool HasUncachedFormulas() const noexcept { return uncached_ > 0; }
  bool HasDateSystemMismatch() const noexcept { return !dateMismatch_->empty(); }
  bool HasUnreadableCharts() const noexcept { return !charts_->empty(); }
  bool HasFuzzyMatchingFallbacks() const noexcept { return !fuzzyFolders_->empty(); }
  bool HasSheetFuzzyMatchingFallbacks() const noexcept { return !fuzzyBooks_->empty(); }
  bool IsEmpty() const noexcept;

  BookReadDiagnostics WithUnreadableSheetContent(
      const std::vector<std::shared_ptr<const Core::Model::Sheet>>& sheets) const;
  BookReadDiagnostics WithUnreadableStyles() const;
  BookReadDiagnostics Labeled(const std::string& side, const std::string& path) const;
  // (side, path, uses 1904) per book; an empty list clears the groups.
  BookReadDiagnostics WithDateSystemMismatch(
      const std::vector<std::tuple<std::string, std::string, bool>>& sides) const;
  BookReadDiagnostics WithUncomparedCharts(std::vector<std::vector<DiagnosticItem>> groups) const;
  BookReadDiagnostics WithUnreadableFolder(const std::string& side, const std::string& path) const;
  BookReadDiagnostics WithUnpaintedItems(std::vector<DiagnosticItem> items) const;
  BookReadDiagnostics WithStylesReducedBooks(std::vector<DiagnosticItem> items) const;
  BookReadDiagnostics WithUnpaintedBooks(std::vector<UnpaintedBook> books) const;
  BookReadDiagnostics WithFuzzyFallbackFolder(const std::optional<std::string>& label) const;
  BookReadDiagnostics WithFuzzyFallbackBook(const std::optional<std::string>& label) const;
  BookReadDiagnostics WithFuzzyFallbackBooksLabeled(const std::string& label) const;
  BookReadDiagnostics WithoutUncachedFormulas() const;
  // The same notices with every named book shown as `display` gives its path
  // (items without a path keep theirs); counts and fuzzy labels stay.
  BookReadDiagnostics WithDisplayPaths(const std::function<std::string(const std::string&)>& display) const;
  BookReadDiagnostics Merge(const BookReadDiagnostics& other) const;
  static BookReadDiagnostics MergeAll(const std::vector<BookReadDiagnostics>& records);

  std::string ToString() const;
  friend bool operator==(const BookReadDiagnostics&, const BookReadDiagnostics&) = default;

 private:
  static Items ItemsOf(std::vector<DiagnosticItem> items);

  int uncached_ = 0;
  int affected_ = 0;
  Items charts_, objects_, nameBooks_, macroBooks_, queryBooks_, stylesBooks_, folders_, names_;
  Groups dateMismatch_, uncomparedCharts_;
  Items unpainted_;
  Books unpaintedBooks_;
  Items stylesReduced_;
  Texts fuzzyFolders_, fuzzyBooks_;
};

}  // namespace Ruvex::Excel
