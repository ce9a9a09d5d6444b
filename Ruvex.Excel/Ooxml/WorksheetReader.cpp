#include "Ruvex.Excel/Ooxml/WorksheetReader.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "Ruvex.Core/Common/IntegerText.h"
#include "Ruvex.Core/Common/ProcessorCount.h"
#include "Ruvex.Core/Model/StrikeRanges.h"
#include "Ruvex.Core/Text/Utf8.h"
#include "Ruvex.Excel/Formats/FormatErrors.h"
#include "Ruvex.Excel/Formats/MemoryBudget.h"
#include "Ruvex.Excel/Formats/PartProjection.h"
#include "Ruvex.Excel/Formula/DataTableFormula.h"
#include "Ruvex.Excel/Formula/FormulaPrefixes.h"
#include "Ruvex.Excel/Formula/R1C1Normalizer.h"
#include "Ruvex.Excel/Formula/StructuredReferences.h"
#include "Ruvex.Excel/Ooxml/NumericText.h"
#include "Ruvex.Excel/Ooxml/SharedStringTable.h"
#include "Ruvex.Excel/Ooxml/WorksheetChunks.h"
#include "Ruvex.Excel/Painting/Package/ReadAheadSource.h"

namespace Ruvex::Excel {

namespace {

[[noreturn]] void Malformed(const std::string& part, const std::string& what) {
  Formats::InvalidDataException failure(what);
  failure.NotePart(part);
  throw failure;
}

// An index attribute or value: plain digits, as applications write them, are
// read here directly; anything else (blanks, a sign) by the general reader.
std::optional<std::int32_t> ReadCellIndex(std::string_view text) noexcept {
  if (text.empty() || text.size() > 9) return Core::Common::ParseInt32(text);
  std::int32_t value = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return Core::Common::ParseInt32(text);
    value = value * 10 + (ch - '0');
  }
  return value;
}

// Parts from this inflated size up are read ahead: below it, a thread costs
// more than the overlap gains.
constexpr std::uint64_t ReadAheadPartBytes = std::uint64_t{4} << 20;

// The bytes the cell stream has taken from its part, and how many cells the
// bytes before its last block held: the parser asks for a block when it has
// read the one before through, so the cells entered then came from those
// bytes. Cells against all bytes taken would count the block still being
// parsed (up to a megabyte) and judge the part to hold fewer cells than it
// does.
// The same figures project what the rest of the part will cost.
class CountedWorksheetBytes final : public Formats::ByteSource {
 public:
  CountedWorksheetBytes(Formats::ByteSource& inner, const CellTable& cells, Formats::PartProjection& projection)
      : inner_(inner), cells_(cells), projection_(projection) {}
  std::size_t Read(void* buffer, std::size_t n) override {
    parsedBytes_ = count_;
    parsedCells_ = cells_.Size();
    projection_.Measured(parsedBytes_, parsedCells_);
    const std::size_t k = inner_.Read(buffer, n);
    count_ += k;
    return k;
  }
  std::uint64_t ParsedBytes() const noexcept { return parsedBytes_; }
  std::size_t ParsedCells() const noexcept { return parsedCells_; }

 private:
  Formats::ByteSource& inner_;
  const CellTable& cells_;
  Formats::PartProjection& projection_;
  std::uint64_t count_ = 0;
  std::uint64_t parsedBytes_ = 0;
  std::size_t parsedCells_ = 0;
};

bool On(const FormulaElement& f, std::string_view name) {
  const std::string* v = f.Attr(name);
  return v && (*v == "1" || *v == "true");
}

// What one worksheet's formulas need while its cells stream by.
class FormulaState {
 public:
  FormulaState(const BookContext& book, const std::string& part) : book_(book), part_(part) {}

  std::string DisplayText(const FormulaElement& f, int row, int column) const {
    std::string text = OoxmlParts::DecodeEscapes(OoxmlParts::SpaceHandled(f.Text, f.Space ? &*f.Space : nullptr));
    if (text.empty()) return text;
    text = ExternalBookRefExpander::Expand(text, book_.BookPaths);
    text = FormulaPrefixes::Strip(text);
    return StructuredReferences::ToDisplay(text, book_.Tables, part_, row, column);
  }

  std::optional<std::string> FormulaR1C1(const CellElement& c, int row, int column) {
    const FormulaElement* f = c.FirstFormula();
    if (!f) return std::nullopt;
    const std::string* type = f->Attr("t");
    const std::string* si = f->Attr("si");
    const std::string display = DisplayText(*f, row, column);
    if (type && *type == "shared") {
      if (!display.empty()) {
        std::string r1c1 = R1C1Normalizer::Normalize(display, row, column);
        if (si) shared_[*si] = r1c1;
        return r1c1;
      }
      if (!si) return std::nullopt;
      auto it = shared_.find(*si);
      return it == shared_.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    std::optional<std::string> rangeText;
    if (type && *type == "array" && !WorksheetReader::IsDynamicArray(c, book_.Metadata)) {
      rangeText = display;
    } else if (type && *type == "dataTable") {
      rangeText = WorksheetReader::DataTableText(*f);
    }
    if (rangeText && !rangeText->empty()) {
      auto range = PackageTables::ParseRange(f->Attr("ref"));
      if (range && !range->IsSingleCell()) ranges_.push_back({*range, *rangeText});
    }
    if (type && *type == "dataTable") {
      if (!rangeText || rangeText->empty()) return std::nullopt;
      return R1C1Normalizer::Normalize(*rangeText, row, column);
    }
    if (display.empty()) return std::nullopt;
    return R1C1Normalizer::Normalize(display, row, column);
  }

  std::optional<std::string> RangeFormulaR1C1(int row, int column) {
    std::optional<std::string> found;
    for (std::size_t i = ranges_.size(); i-- > 0;) {
      if (ranges_[i].Range.LastRow < row) {
        ranges_.erase(ranges_.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      const CellRange& r = ranges_[i].Range;
      if (!found && r.FirstRow <= row && r.FirstColumn <= column && column <= r.LastColumn) {
        found = R1C1Normalizer::Normalize(ranges_[i].Text, row, column);
      }
    }
    return found;
  }

  bool InSpill(int row, int column) {
    bool hit = false;
    for (std::size_t i = spills_.size(); i-- > 0;) {
      const CellRange& r = spills_[i];
      if (r.LastRow < row) {
        spills_.erase(spills_.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      if (r.Contains(row, column) && !(row == r.FirstRow && column == r.FirstColumn)) hit = true;
    }
    return hit;
  }

  void AddSpill(const CellRange& range) { spills_.push_back(range); }

 private:
  const BookContext& book_;
  const std::string& part_;
  std::unordered_map<std::string, std::string> shared_;
  std::vector<RangeFormula> ranges_;
  std::vector<CellRange> spills_;
};

// The first `f` of type "array" whose ref is a range of several cells, for a
// dynamic array (spill) or a legacy one.
const FormulaElement* ArrayFormula(const CellElement& c, bool dynamic, const CellMetadata& metadata,
                                   std::optional<CellRange>& range) {
  for (const FormulaElement& f : c.Formulas) {
    const std::string* t = f.Attr("t");
    if (!t || *t != "array") continue;
    if (WorksheetReader::IsDynamicArray(c, metadata) != dynamic) return nullptr;
    range = PackageTables::ParseRange(f.Attr("ref"));
    if (!range || range->IsSingleCell()) return nullptr;
    return &f;
  }
  return nullptr;
}

// A legacy array formula that a cell holds: its other cells are filled in
// once the whole sheet is read.
std::optional<LegacyArrayFormula> LegacyArrayOf(const CellElement& c, int row, int column, const BookContext& book) {
  if (c.Formulas.empty()) return std::nullopt;
  std::optional<CellRange> range;
  const FormulaElement* f = ArrayFormula(c, false, book.Metadata, range);
  if (!f) return std::nullopt;
  return LegacyArrayFormula{*range, *f, row, column};
}

bool HasData(const CellElement& c) { return c.HasValue() || c.Inline || !c.Formulas.empty(); }

// A cell with a value and nothing else, "<c><v>1</v></c>", is the densest
// form; each cell is a Cell in the model, and comparing it takes more later.
constexpr Formats::PartProjection::Form kCellForm{15, sizeof(Core::Model::Cell),
                                                  Formats::ReadBudget::ComparisonBytesPerCell};

}  // namespace

bool WorksheetReader::IsDynamicArray(const CellElement& c, const CellMetadata& metadata) {
  if (metadata.DynamicArrays.empty() || !c.Cm) return false;
  auto cm = Core::Common::ParseInt32(*c.Cm);
  return cm && metadata.DynamicArrays.count(*cm) > 0;
}

std::string WorksheetReader::DataTableText(const FormulaElement& f) {
  auto input = [&](const char* del, const char* name) -> std::optional<std::string> {
    if (On(f, del)) return std::string("#REF!");
    const std::string* v = f.Attr(name);
    return v ? std::optional<std::string>(*v) : std::nullopt;
  };
  return DataTableFormula::Text(input("del1", "r1"), input("del2", "r2"), On(f, "dt2D"), On(f, "dtr"));
}

bool WorksheetReader::IsUncachedFormula(const CellElement& c) {
  if (c.Formulas.empty()) return false;
  if (!c.HasValue()) return true;
  if (!c.LastValueEmpty) return false;
  return !(c.T && *c.T == "str");
}

WorksheetReader::Content WorksheetReader::CellContent(const CellElement& c, const BookContext& book,
                                                      const std::string& part, std::string& scratch, bool refer) {
  int style = -1;
  if (c.S) {
    auto parsed = ReadCellIndex(*c.S);
    if (!parsed) Malformed(part, "the style index \"" + *c.S + "\" is not a number");
    style = *parsed;
  }
  const bool struck = style >= 0 && style < static_cast<int>(book.StrikeFlags.size()) &&
                      book.StrikeFlags[static_cast<std::size_t>(style)];
  const std::optional<std::string>& t = c.T;
  if (c.Inline && (!t || *t == "inlineStr")) {
    return {{{}, nullptr, std::string_view(c.Inline->Text)}, c.Inline->EffectiveStrikes(struck)};
  }
  if (!c.HasValue()) return {};
  const std::string& raw = c.FirstValue;
  if (t && *t == "s") {
    const std::vector<RichText>& strings = *book.SharedStrings;
    auto index = ReadCellIndex(raw);
    if (!index || *index < 0 || *index >= static_cast<int>(strings.size())) throw MissingSharedStringException();
    const RichText& shared = strings[static_cast<std::size_t>(*index)];
    if (!refer)
      return {{std::string(), nullptr, std::string_view(shared.Text), *index}, shared.EffectiveStrikes(struck)};
    // A short one is copied into the cell, with no count of references made.
    if (shared.Text.size() <= Core::Model::Cell::InlineCapacity)
      return {{std::string(), nullptr, std::string_view(shared.Text)}, shared.EffectiveStrikes(struck)};
    return {{std::string(), SharedStringTable::LongText(strings, book.LongStrings, static_cast<std::size_t>(*index))},
            shared.EffectiveStrikes(struck)};
  }
  const auto strikeOf = [struck](std::string_view text) -> std::optional<std::string> {
    if (!struck) return std::nullopt;
    return Core::Model::StrikeRanges::Whole(static_cast<int>(Core::Text::Utf16Length(text)));
  };
  std::optional<std::string> serial;
  if (t && *t == "d") serial = book.Dates.ToSerial(raw);
  if ((!t || *t == "n") && !serial) {
    // Nearly every number is stored as its own normal text: borrowed from the
    // cell as it stands, it costs no string of its own.
    const std::string_view number = NumericText::Normalize(raw, scratch);
    return {{std::string(), nullptr, number}, strikeOf(number)};
  }
  std::string text;
  if (serial) {
    text = std::move(*serial);
  } else if (*t == "str") {
    text = c.ValueText(true);
  } else if (*t == "e") {
    std::optional<std::int32_t> vm = c.Vm ? Core::Common::ParseInt32(*c.Vm) : std::nullopt;
    auto it = vm ? book.Metadata.RichErrors.find(*vm) : book.Metadata.RichErrors.end();
    text = it != book.Metadata.RichErrors.end() ? it->second : raw;
  } else {
    text = raw;
  }
  std::optional<std::string> strike = strikeOf(text);
  return {{std::move(text), nullptr, std::nullopt}, std::move(strike)};
}

WorksheetCells WorksheetReader::ReadCells(const ZipArchive& archive, const std::string& part, const BookContext& book,
                                          bool readFormulas, std::vector<HyperlinkElement>& hyperlinks) {
  WorksheetCells cells;
  const ZipEntryInfo* entry = OoxmlParts::GetPart(archive, part);
  if (!entry) return cells;
  FormulaState formulas(book, part);
  std::vector<LegacyArrayFormula> arrays;
  Formats::GrowthGuard guard;
  cells.Cells.Watch(&guard);
  Formats::PartProjection projection(entry->SizeKnown ? entry->Size : 0, guard, kCellForm);
  projection.CheckUpFront();

  std::optional<CountedWorksheetBytes> counted;
  bool estimated = false;
  std::string numberScratch;
  auto visit = [&](int row, int column, const CellElement& c) {
    if (readFormulas && formulas.InSpill(row, column)) return;
    auto [content, strike] = CellContent(c, book, part, numberScratch);
    const bool hasData = HasData(c);
    if (IsUncachedFormula(c)) {
      guard.BeforeAppend(cells.Uncached);
      cells.Uncached.emplace_back(row, column);
    }
    if (auto array = LegacyArrayOf(c, row, column, book)) arrays.push_back(std::move(*array));
    std::optional<std::string> formula;
    if (readFormulas) {
      if (!c.Formulas.empty()) {
        std::optional<CellRange> spill;
        if (ArrayFormula(c, true, book.Metadata, spill)) formulas.AddSpill(*spill);
      }
      formula = formulas.FormulaR1C1(c, row, column);
      if (!formula) formula = formulas.RangeFormulaR1C1(row, column);
    }
    if (!estimated && cells.Cells.Size() == cells.Cells.Capacity())
      estimated = cells.Cells.ReserveByDensity(counted->ParsedCells(), counted->ParsedBytes(), entry->Size);
    cells.Cells.Enter(row, column, std::move(content), std::move(formula), std::move(strike), hasData);
  };
  auto dimension = [&](const std::string& ref) {
    // Room for the cells the sheet says it spans, within what its size allows.
    auto range = PackageTables::ParseRange(&ref);
    if (!range) return;
    const std::uint64_t spanned = static_cast<std::uint64_t>(range->LastRow - range->FirstRow + 1) *
                                  static_cast<std::uint64_t>(range->LastColumn - range->FirstColumn + 1);
    const std::uint64_t n = std::min<std::uint64_t>({spanned, entry->Size / 12 + 16, 1ull << 26});
    // Only a head start: cells the memory cannot hold are left to growth,
    // which the read's budget watches.
    if (n * (sizeof(Core::Model::Cell) + 8) > Formats::MemoryBudget::Room()) return;
    cells.Cells.Reserve(static_cast<std::size_t>(n));
  };
  // Without formulas a cell depends on no other: a large part is read on
  // several cores. Formulas follow shared masters and ranges from row to row,
  // so a sheet read with them is read in one pass.
  bool chunked = false;
  if (!readFormulas && WorksheetChunks::Applies(entry->Size)) {
    auto collect = [&](int row, int column, const CellElement& c, ChunkCells& into) {
      // Cells are made where the chunks are joined: made here, every one of
      // them would wait for the one heap's lock.
      const auto [content, strike] = CellContent(c, book, part, into.Scratch, false);
      if (IsUncachedFormula(c)) into.Uncached.emplace_back(row, column);
      if (auto array = LegacyArrayOf(c, row, column, book)) into.Arrays.push_back(std::move(*array));
      into.Add(row, column, content, strike, HasData(c));
    };
    const std::size_t linksBefore = hyperlinks.size();
    OoxmlParts::MarkingFailures(part, [&] {
      auto reader = archive.Open(*entry);
      chunked = WorksheetChunks::Read(*reader, part, collect, dimension,
                                      {cells.Cells, cells.Uncached, arrays, hyperlinks, guard, entry->Size,
                                       book.SharedStrings, &book.LongStrings, &projection});
    });
    if (!chunked) {
      // Refused by its projection: reading it again would be refused too.
      projection.ThrowIfRefused();
      // Given up: read in one pass from the start, counted afresh.
      cells = WorksheetCells();
      arrays.clear();
      hyperlinks.resize(linksBefore);
      guard.Release(guard.Total());
      cells.Cells.Watch(&guard);
      projection.Restart();
    }
  }
  if (!chunked)
    OoxmlParts::MarkingFailures(part, [&] {
      auto reader = archive.Open(*entry);
      // A large part is inflated on a thread of its own while it is parsed,
      // where there are cores beyond the two books read side by side.
      std::optional<ReadAheadSource> ahead;
      if (entry->Size >= ReadAheadPartBytes && Core::Common::ProcessorCount::Get() > 2) ahead.emplace(*reader);
      counted.emplace(ahead ? static_cast<Formats::ByteSource&>(*ahead) : *reader, cells.Cells, projection);
      WorksheetCellStream::Stream(*counted, part, visit, &hyperlinks, dimension);
    });

  // Cells of legacy array formulas that the file did not save.
  for (const LegacyArrayFormula& a : arrays) {
    const CellRange& r = a.Range;
    const std::uint64_t count = static_cast<std::uint64_t>(r.LastRow - r.FirstRow + 1) *
                                static_cast<std::uint64_t>(r.LastColumn - r.FirstColumn + 1);
    if (count > MaxArrayCells) Malformed(part, "an array formula covers " + std::to_string(count) + " cells");
    std::optional<std::string> display;
    for (int row = r.FirstRow; row <= r.LastRow; ++row) {
      for (int column = r.FirstColumn; column <= r.LastColumn; ++column) {
        if (row == a.Row && column == a.Column) continue;
        if (cells.Cells.HasData(PositionKey(row, column))) continue;
        guard.BeforeAppend(cells.Uncached);
        cells.Uncached.emplace_back(row, column);
        if (!readFormulas) continue;
        if (!display) display = formulas.DisplayText(a.Formula, a.Row, a.Column);
        if (display->empty()) continue;
        cells.Cells.Enter(row, column, "", R1C1Normalizer::Normalize(*display, row, column), std::nullopt, false);
      }
    }
  }
  projection.Finish(cells.Cells.Size());
  // The guard ends here; what the cells hold stays counted.
  cells.Cells.Watch(nullptr);
  return cells;
}

}  // namespace Ruvex::Excel
