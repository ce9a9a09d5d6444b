// Showing the books of a diagnostics record under other names (Git's names
// instead of the temporary copies it hands over).

#include "Ruvex.Excel/Errors/BookReadDiagnostics.h"
#include "Ruvex.Core/Common/ArgumentErrors.h"

namespace Ruvex::Excel {

namespace {

using DisplayFunction = std::function<std::string(const std::string&)>;

// Copies the items in order and changes nothing but their paths. An item without a path keeps it
// empty, and display is not called for it.
std::vector<DiagnosticItem> DisplayedItemVector(const std::vector<DiagnosticItem>& items,
                                                const DisplayFunction& display) {
  std::vector<DiagnosticItem> shown;
  shown.reserve(items.size());
  for (const auto& item : items) {
    shown.push_back(item);
    if (!item.Path.empty()) shown.back().Path = display(item.Path);
  }
  return shown;
}

BookReadDiagnostics::Items DisplayedItems(const BookReadDiagnostics::Items& items, const DisplayFunction& display) {
  // An empty list is handed back as the same shared pointer, without a new allocation.
  if (items->empty()) return items;
  return std::make_shared<const std::vector<DiagnosticItem>>(DisplayedItemVector(*items, display));
}

// The number and order of the groups stay as they are, so items that belong together remain
// together.
BookReadDiagnostics::Groups DisplayedGroups(const BookReadDiagnostics::Groups& groups, const DisplayFunction& display) {
  if (groups->empty()) return groups;
  std::vector<std::vector<DiagnosticItem>> shown;
  shown.reserve(groups->size());
  for (const auto& group : *groups) shown.push_back(DisplayedItemVector(group, display));
  return std::make_shared<const std::vector<std::vector<DiagnosticItem>>>(std::move(shown));
}

}  // namespace

BookReadDiagnostics BookReadDiagnostics::WithDisplayPaths(const DisplayFunction& display) const {
  // Checked up front, so that an empty function fails even for a record that holds no path to
  // show.
  if (!display) throw Core::Common::ArgumentNullException("display");
  // The copy shares its lists with this record. Each one is then replaced by a new list, never
  // edited, so this record keeps its paths. The fuzzy fallback lists hold plain texts and are
  // carried over unchanged.
  auto copy = *this;
  for (auto* items : {&copy.charts_, &copy.objects_, &copy.nameBooks_, &copy.macroBooks_, &copy.queryBooks_,
                      &copy.stylesBooks_, &copy.folders_, &copy.names_, &copy.unpainted_, &copy.stylesReduced_})
    *items = DisplayedItems(*items, display);
  copy.dateMismatch_ = DisplayedGroups(copy.dateMismatch_, display);
  copy.uncomparedCharts_ = DisplayedGroups(copy.uncomparedCharts_, display);
  if (!copy.unpaintedBooks_->empty()) {
    // The shared vector is const, so the paths are changed in a copy.
    auto books = *copy.unpaintedBooks_;
    for (auto& book : books) book.Path = display(book.Path);
    copy.unpaintedBooks_ = std::make_shared<const std::vector<UnpaintedBook>>(std::move(books));
  }
  return copy;
}

}  // namespace Ruvex::Excel
