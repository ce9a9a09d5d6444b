/*
 * Reads sheet lists and sheets from a workbook, choosing the format by trying the legacy opener
 * first and the package opener second. The public reads give Dispatch one callback for each
 * format, directly or through ReadSheetInfos. For a package, ReadBookContext loads the book-wide
 * tables, ReadWorksheet reads the parts of one sheet with them, and BuildSheet merges the results.
 * Failed objects or charts arrive as null lists that only flag the sheet, while failures in cells,
 * comments or links end the whole read.
 */
#include "Ruvex.Excel/ExcelReader.h"

#include <algorithm>

#include "Ruvex.Excel/Crypto/WorkbookCrypto.h"
#include "Ruvex.Excel/Errors/PackageException.h"
#include "Ruvex.Excel/Errors/SheetNotFoundException.h"
#include "Ruvex.Excel/Errors/WorkbookFileException.h"
#include "Ruvex.Excel/Formats/FormatErrors.h"
#include "Ruvex.Excel/Formats/MemoryBudget.h"
#include "Ruvex.Excel/Ooxml/CellMetadata.h"
#include "Ruvex.Excel/Ooxml/ChartPartReader.h"
#include "Ruvex.Excel/Ooxml/CommentsAndHyperlinks.h"
#include "Ruvex.Excel/Ooxml/PackageStyles.h"
#include "Ruvex.Excel/Ooxml/PackageTables.h"
#include "Ruvex.Excel/Ooxml/SharedStringTable.h"
#include "Ruvex.Excel/Ooxml/WorkbookPart.h"
#include "Ruvex.Excel/Ooxml/WorksheetReader.h"
#include "Ruvex.Excel/Xls/XlsReader.h"

namespace Ruvex::Excel {

using Core::Model::Cell;
using Core::Model::Sheet;
using Core::Model::SheetKind;

namespace {

using SheetPtr = ExcelReader::SheetPtr;

// Dispatch by content: a legacy workbook goes to `legacy`, a package to the
// package branch under the failure mapping.
template <class Legacy, class Body>
auto Dispatch(const std::string& path, const ExcelReader::Password& password, Legacy legacy, Body body) {
  // Declared before either opener runs, so the scope covers opening the file as well as reading
  // it.
  const Formats::ReadBudget::Scope budget;
  // The legacy callback runs outside the try block, so its exceptions leave unmapped. Both
  // callbacks must return the same type, because the return type of Dispatch is deduced from them.
  if (auto file = WorkbookCrypto::TryOpenLegacyXls(path, password)) return legacy(*file);
  auto archive = WorkbookCrypto::OpenPackage(path, password);
  try {
    return body(*archive);
  } catch (const PackageException& e) {
    std::rethrow_exception(e.WithPath(path));
  } catch (const Formats::XmlParseException& e) {
    throw CorruptWorkbookException::MalformedPart(path, e.PartName(), std::current_exception());
  } catch (const Formats::InvalidDataException& e) {
    // Damage that was not tied to a part cannot be reported as a corrupt part, so it passes
    // through as it came.
    if (!e.PartName()) throw;
    throw CorruptWorkbookException::MalformedPart(path, e.PartName(), std::current_exception());
  }
}

// Leaves Dates at its default. The caller fills it from the sheet entries before any worksheet is
// read with this context.
BookContext ReadBookContext(const ZipArchive& archive, bool readFormulas) {
  BookContext book;
  const std::string workbook = WorkbookPart::FindWorkbookPart(archive);
  book.SharedStrings = std::make_shared<const std::vector<RichText>>(SharedStringTable::Read(archive, workbook));
  // Derived from the shared strings, so it has to follow the line that loads them.
  book.LongStrings = SharedStringTable::LongTexts(*book.SharedStrings);
  book.StrikeFlags = PackageStyles::ReadCellXfStrikes(archive, workbook, book.StylesUnreadable);
  book.Metadata = CellMetadata::Read(archive, workbook);
  // External book paths and tables are loaded only when formulas are wanted, which spares other
  // reads the work.
  if (readFormulas) {
    book.BookPaths = WorkbookPart::ReadExternalBookPaths(archive);
    book.Tables = PackageTables::ReadTables(archive);
  }
  return book;
}

// The cells of the sheet: those of the sheet data with their comments and
// links, then cells that only carry a comment, then cells that only carry a
// link; a cell with nothing to compare is left out.
SheetPtr BuildSheet(const std::string& name, WorksheetCells& read, PositionMap<std::string>& comments,
                    const SheetHyperlinks& links, ExcelReader::ObjectList objects, ExcelReader::ChartList charts) {
  using OptText = std::optional<std::string>;
  CellTable& table = read.Cells;
  std::vector<Cell>& cells = table.Cells();
  // Splits a link into target and tooltip. No link gives two empty values, while a link without a
  // tooltip still gives its target.
  auto texts = [](const std::optional<SheetHyperlinks::Link>& link) -> std::pair<OptText, OptText> {
    if (!link) return {std::nullopt, std::nullopt};
    return {OptText(std::in_place, link->Target),
            link->Tooltip ? OptText(std::in_place, *link->Tooltip) : std::nullopt};
  };
  // Marks where the cells of the sheet data end. Cells appended below carry a comment or a link,
  // so the later removal of empty cells looks only in front of this index.
  const std::size_t sheetCells = cells.size();
  // A cell that gains a comment or a link gains a block of extras.
  Formats::GrowthGuard guard;
  // Comments go first and take the link at the same position with them, so the second loop has
  // only links without a comment left to place.
  for (auto& [key, comment] : comments.Entries()) {
    auto [target, tooltip] = texts(links.Find(key));
    const std::ptrdiff_t at = table.Find(key);
    // A negative index means that the sheet data has no cell at this position, and a new one is
    // appended.
    if (at >= 0) {
      Cell& c = cells[static_cast<std::size_t>(at)];
      // The cell is rebuilt as a whole, so content, formula and strikes have to be handed over
      // from the old one; anything left out here would be lost.
      c = Cell(c.Row(), c.Column(), c.Content(), std::move(comment), c.Formula(), c.Strikes(), std::move(target),
               std::move(tooltip));
      guard.Add(c.HeapBytes());
    } else {
      // The guard is told before the append, so that it can act before the vector grows; the heap
      // bytes of the new cell are added afterwards.
      guard.BeforeAppend(cells);
      cells.emplace_back(KeyRow(key), KeyColumn(key), "", std::move(comment), std::nullopt, std::nullopt,
                         std::move(target), std::move(tooltip));
      guard.Add(cells.back().HeapBytes());
    }
  }
  for (const auto& [key, link] : links.Entries()) {
    // Without this skip, a cell of the sheet data would be rebuilt with no comment and lose the
    // one it was just given.
    if (comments.Contains(key)) continue;  // placed with its comment
    auto [target, tooltip] = texts(links.LinkAt(link));
    const std::ptrdiff_t at = table.Find(key);
    if (at >= 0) {
      Cell& c = cells[static_cast<std::size_t>(at)];
      c = Cell(c.Row(), c.Column(), c.Content(), std::nullopt, c.Formula(), c.Strikes(), std::move(target),
               std::move(tooltip));
      guard.Add(c.HeapBytes());
    } else {
      guard.BeforeAppend(cells);
      cells.emplace_back(KeyRow(key), KeyColumn(key), "", std::nullopt, std::nullopt, std::nullopt, std::move(target),
                         std::move(tooltip));
      guard.Add(cells.back().HeapBytes());
    }
  }
  // Taken only after both loops, since appending may move the vector's storage and invalidate
  // earlier iterators.
  auto firstAppended = cells.begin() + static_cast<std::ptrdiff_t>(sheetCells);
  // Content is read inline; most cells have some, and need no further call.
  auto kept =
      std::remove_if(cells.begin(), firstAppended, [](const Cell& c) { return c.Content().empty() && c.IsEmpty(); });
  // Closes the gap between the kept cells and the appended ones. With 5 sheet cells, 2 of them
  // empty, and 3 appended, kept points at index 3, indexes 3 and 4 go, and 6 cells remain.
  cells.erase(kept, firstAppended);
  // Both null tests are made before the lists are moved into the sheet, because a moved-from
  // pointer is null too.
  const bool objectsUnreadable = objects == nullptr, chartsUnreadable = charts == nullptr;
  auto sheet = std::make_shared<Sheet>(name, std::move(cells), std::move(objects));
  sheet->SetUncachedFormulaCells(std::move(read.Uncached));
  sheet->SetCharts(std::move(charts));
  sheet->SetObjectsUnreadable(objectsUnreadable);
  sheet->SetChartsUnreadable(chartsUnreadable);
  return sheet;
}

SheetPtr ReadWorksheet(const ZipArchive& archive, const std::string& path, const SheetEntry& entry,
                       const BookContext& book, bool readFormulas, LazyChartExNames& chartExNames) {
  std::vector<HyperlinkElement> hyperlinkElements;
  WorksheetCells cells;
  // This failure is translated here because the sheet name is at hand; Dispatch knows only the
  // path and maps the other package failures.
  try {
    cells = WorksheetReader::ReadCells(archive, entry.Part, book, readFormulas, hyperlinkElements);
  } catch (const MissingSharedStringException&) {
    throw CorruptWorkbookException::MissingSharedString(path, entry.Name);
  }
  PositionMap<std::string> comments = CommentsReader::ReadComments(archive, entry.Part);
  // Has to follow both reads above: it uses the hyperlink elements that ReadCells collected, as
  // well as the cells and the comments.
  const SheetHyperlinks links =
      HyperlinkReader::ReadHyperlinks(archive, entry.Part, hyperlinkElements, cells.Cells, comments);
  // Given back before the cells take their links.
  std::vector<HyperlinkElement>().swap(hyperlinkElements);
  // Neither this call nor the next one throws for damaged content; a null result travels into
  // BuildSheet and becomes a flag on the sheet.
  ExcelReader::ObjectList objects = ExcelReader::TryReadObjects(archive, entry.Part);
  ExcelReader::ChartList charts = ExcelReader::TryReadCharts(archive, entry.Part, &chartExNames);
  return BuildSheet(entry.Name, cells, comments, links, std::move(objects), std::move(charts));
}

std::vector<SheetEntry> SheetEntries(const ZipArchive& archive, DateSystem& dates) {
  return WorkbookPart::ReadSheetEntriesAndDates(archive, dates);
}

}  // namespace

std::vector<SheetInfo> ExcelReader::ReadSheetInfos(const std::string& path, const Password& password) {
  auto legacy = [&](LegacyXlsFile& file) {
    std::vector<SheetInfo> infos;
    for (auto& [name, kind] : XlsReader::ReadSheetInfos(file)) infos.push_back({std::move(name), kind});
    return infos;
  };
  return Dispatch(path, password, legacy, [&](const ZipArchive& archive) {
    DateSystem dates;
    std::vector<SheetInfo> infos;
    // Only names and kinds are copied, so no sheet part is opened. The date system comes with the
    // entries and is not used here.
    for (const SheetEntry& e : SheetEntries(archive, dates)) infos.push_back({e.Name, e.Kind});
    return infos;
  });
}

std::vector<std::string> ExcelReader::ReadSheetNames(const std::string& path, const Password& password) {
  std::vector<std::string> names;
  for (auto& info : ReadSheetInfos(path, password)) names.push_back(std::move(info.Name));
  return names;
}

// Returns the sheets in workbook order, without those the filter refuses. The diagnostics and
// usesDate1904 are outputs, and on an exception they may be left as they were.
std::vector<SheetPtr> ExcelReader::ReadSheets(const std::string& path, bool readFormulas, const Password& password,
                                              BookReadDiagnostics& diagnostics, bool& usesDate1904,
                                              const SheetFilter& sheetNames) {
  auto legacy = [&](LegacyXlsFile& file) {
    std::vector<SheetPtr> sheets = XlsReader::ReadSheets(file, readFormulas, usesDate1904, sheetNames);
    int uncached = 0;
    for (const SheetPtr& sheet : sheets) uncached += static_cast<int>(sheet->UncachedFormulaCells().size());
    // The second argument is 1 as soon as any cell is uncached: a total of 3 gives (3, 1), and
    // none gives (0, 0).
    diagnostics = BookReadDiagnostics(uncached, uncached > 0 ? 1 : 0).WithUnreadableSheetContent(sheets);
    return sheets;
  };
  return Dispatch(path, password, legacy, [&](const ZipArchive& archive) {
    BookContext book = ReadBookContext(archive, readFormulas);
    // Fills book.Dates along with the entries, so it must run before the loop hands the context to
    // ReadWorksheet.
    const std::vector<SheetEntry> entries = SheetEntries(archive, book.Dates);
    usesDate1904 = book.Dates.Uses1904;
    std::vector<SheetPtr> sheets;
    int uncached = 0;
    // One instance serves the whole loop, so the sheets share whatever it has loaded.
    LazyChartExNames chartExNames(archive);
    for (const SheetEntry& entry : entries) {
      // The filter runs before the part is looked up, so a skipped sheet whose part is missing
      // does not fail the read.
      if (sheetNames && !sheetNames(entry.Name)) continue;
      // Chart sheets leave the loop body early: they have no cells to count and do not go through
      // the missing-part check below.
      if (entry.Kind == SheetKind::ChartSheet) {
        sheets.push_back(BuildChartSheet(archive, entry.Name, entry.Part, &chartExNames));
        continue;
      }
      // An entry in the workbook whose part is absent from the archive counts as corruption and
      // ends the read, naming the sheet, instead of giving an empty sheet.
      if (!OoxmlParts::GetPart(archive, entry.Part)) throw CorruptWorkbookException(path, entry.Name);
      SheetPtr sheet = ReadWorksheet(archive, path, entry, book, readFormulas, chartExNames);
      uncached += static_cast<int>(sheet->UncachedFormulaCells().size());
      sheets.push_back(std::move(sheet));
    }
    diagnostics = BookReadDiagnostics(uncached, uncached > 0 ? 1 : 0).WithUnreadableSheetContent(sheets);
    // Added last, because the assignment above replaces the diagnostics as a whole and would drop
    // a flag set earlier.
    if (book.StylesUnreadable) diagnostics = diagnostics.WithUnreadableStyles();
    return sheets;
  });
}

SheetPtr ExcelReader::ReadSheet(const std::string& path, const std::string& sheetName, bool readFormulas,
                                const Password& password) {
  auto legacy = [&](LegacyXlsFile& file) {
    std::vector<std::string> available;
    SheetPtr sheet = XlsReader::ReadSheet(file, sheetName, readFormulas, available);
    if (sheet) return sheet;
    // The names the reader found travel with the exception, so the caller can show what the
    // workbook does have.
    SheetNotFoundException missing(path, sheetName);
    missing.SetCandidates(std::move(available));
    throw missing;
  };
  return Dispatch(path, password, legacy, [&](const ZipArchive& archive) {
    DateSystem dates;
    const std::vector<SheetEntry> entries = SheetEntries(archive, dates);
    // Points into entries, which therefore has to stay alive and unchanged until the sheet is
    // read.
    const SheetEntry* found = nullptr;
    for (const SheetEntry& e : entries) {
      if (e.Name == sheetName) {
        found = &e;
        break;
      }
    }
    if (!found) {
      SheetNotFoundException missing(path, sheetName);
      std::vector<std::string> names;
      for (const SheetEntry& e : entries) names.push_back(e.Name);
      missing.SetCandidates(std::move(names));
      throw missing;
    }
    LazyChartExNames chartExNames(archive);
    // Chart sheets are built without the book context, so shared strings and styles are not loaded
    // for them.
    if (found->Kind == SheetKind::ChartSheet) return BuildChartSheet(archive, found->Name, found->Part, &chartExNames);
    if (!OoxmlParts::GetPart(archive, found->Part)) throw CorruptWorkbookException(path, sheetName);
    // Loaded only once the sheet is known to exist and to be a worksheet, so a wrong name fails
    // before this work is done.
    BookContext book = ReadBookContext(archive, readFormulas);
    // ReadBookContext does not set the dates, so those read with the entries are copied in;
    // otherwise the cells would be read with the default date system.
    book.Dates = dates;
    return ReadWorksheet(archive, path, *found, book, readFormulas, chartExNames);
  });
}

}  // namespace Ruvex::Excel
