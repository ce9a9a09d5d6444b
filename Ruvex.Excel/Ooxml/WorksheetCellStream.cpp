/*
 * Turns the SAX events of a worksheet part into a visit for each cell that has a position and a
 * record for each hyperlink, without building a tree. Stream and StreamChunk both make a
 * CellHandler, give it to a parser, bind the names it compares with and then parse. The handler
 * routes an event by what is open (link, inline string, cell or none of them) and fills one reused
 * cell record, which goes to the visitor when the `c` element closes. For a slice of a part,
 * ChunkSource first replays the missing start tags, and the handler throws if it needs a row
 * number it was not given.
 */
#include "Ruvex.Excel/Ooxml/WorksheetCellStream.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "Ruvex.Core/Common/HeapFootprint.h"
#include "Ruvex.Core/Model/A1.h"
#include "Ruvex.Excel/Errors/PackageException.h"
#include "Ruvex.Excel/Formats/FormatErrors.h"
#include "Ruvex.Excel/Formats/MemoryBudget.h"
#include "Ruvex.Excel/Formats/XmlSaxParser.h"
#include "Ruvex.Excel/Ooxml/OoxmlParts.h"
#include "Ruvex.Excel/Ooxml/RichTextStream.h"

namespace Ruvex::Excel {

namespace {

using Core::Common::HeapFootprint;
using Formats::XmlAttributes;
using Formats::XmlNamespaces;

// Limit for one text, 33,554,432 bytes; a `v` or `f` text of exactly that size still passes.
// RichTextStream gets the same limit for inline strings.
constexpr std::size_t kMaxTextBytes = 32u << 20;

// The attributes of a `c` element that are kept, in the order of their names.
enum class CellAttribute { R, T, S, Vm, Cm, Count };
constexpr int kCellAttributes = static_cast<int>(CellAttribute::Count);

// Lets BeginCell reset and fill the kept attributes in one loop. The default case is Cm, so a new
// attribute needs a case of its own or it would overwrite Cm.
std::optional<std::string>* Slot(CellElement& c, CellAttribute which) {
  switch (which) {
    case CellAttribute::R:
      return &c.R;
    case CellAttribute::T:
      return &c.T;
    case CellAttribute::S:
      return &c.S;
    case CellAttribute::Vm:
      return &c.Vm;
    default:
      return &c.Cm;
  }
}

// Which text a character run of the cell goes to.
enum class CellText { Value, Formula };

// Each ...Depth_ marker holds the value of depth_ at which its element opened, or -1 when none is
// open, so an end event belongs to that element exactly when the two are equal.
class CellHandler final : public Formats::XmlSaxHandler {
 public:
  CellHandler(const std::string& part, const WorksheetCellStream::CellVisitor& visit,
              std::vector<HyperlinkElement>* hyperlinks, const WorksheetCellStream::DimensionVisitor& dimension)
      : part_(part), visit_(visit), hyperlinks_(hyperlinks), dimension_(dimension) {}

  // Reading one chunk of the part: its links are counted where the chunks
  // are joined, and its first row may have to learn its number from the
  // rows before it (none: not known yet, see CellChunkNeedsRow).
  void StartChunk(std::optional<int> row) {
    countLinks_ = false;
    // A row of -1 counts as known: it is the state before the first row, where a whole read starts
    // too. With none, the first row or cell must bring its own number, or CellChunkNeedsRow ends
    // the read and it has to be repeated with the row given.
    rowKnown_ = row.has_value();
    rowIndex_ = row.value_or(-1);
  }
  int Row() const noexcept { return rowIndex_; }
  // Between two rows of the sheet data: nothing of a cell or link open.
  bool AtRows() const noexcept {
    // Depth 2 means just the root and its sheet data are open. The depth test is needed beside
    // sheetDataOpen_, which stays set after the sheet data closes.
    return depth_ == 2 && sheetDataOpen_ && cellDepth_ < 0 && textDepth_ < 0 && linkDepth_ < 0 && inlineDepth_ < 0;
  }

  // Must run before parsing: until then the names are null and nothing matches. Interned names are
  // compared by pointer, which works only with names from the same parser.
  void Bind(Formats::XmlSaxParser& p) {
    row_ = p.Intern("row");
    c_ = p.Intern("c");
    v_ = p.Intern("v");
    f_ = p.Intern("f");
    is_ = p.Intern("is");
    hyperlink_ = p.Intern("hyperlink");
    location_ = p.Intern("location");
    tooltip_ = p.Intern("tooltip");
    id_ = p.Intern("id");
    dimensionName_ = p.Intern("dimension");
    ref_ = p.Intern("ref");
    space_ = p.Intern("space");
    worksheet_ = p.Intern("worksheet");
    sheetData_ = p.Intern("sheetData");
    NameOf(CellAttribute::R) = p.Intern("r");
    NameOf(CellAttribute::T) = p.Intern("t");
    NameOf(CellAttribute::S) = p.Intern("s");
    NameOf(CellAttribute::Vm) = p.Intern("vm");
    NameOf(CellAttribute::Cm) = p.Intern("cm");
    inline_.emplace(p, kMaxTextBytes, "cell text too long");
  }

  void StartElement(const char* name, const char*, const char*, const XmlNamespaces&,
                    const XmlAttributes& attributes) override {
    // Counted before the early returns, so that ignored elements keep the depth in step with
    // EndElement.
    ++depth_;
    if (linkDepth_ >= 0) return;  // what a hyperlink element holds says nothing of its link
    if (inlineDepth_ >= 0) {
      inline_->Start(name, attributes);
      return;
    }
    if (cellDepth_ >= 0) {
      StartInCell(name, attributes);
      return;
    }
    // Both flags serve AtRows alone; outside an open cell or link, `row`, `c` and `hyperlink` are
    // matched by local name at whatever depth they stand.
    if (depth_ == 1) worksheetOpen_ = name == worksheet_;
    if (depth_ == 2) sheetDataOpen_ = worksheetOpen_ && name == sheetData_;
    if (name == row_) {
      const std::string* r = nullptr;
      std::string value;
      for (int i = 0; i < attributes.Count(); ++i) {
        if (attributes.LocalName(i) == NameOf(CellAttribute::R) && !attributes.Uri(i)) {
          attributes.AssignValue(i, value);
          r = &value;
        }
      }
      // NextIndex is tried with two different previous rows: equal results show that `r` alone
      // decides the place, different ones that the row counts on from the one before.
      if (!rowKnown_) {
        // Only a number of its own makes the row's place independent of the rows before.
        if (OoxmlParts::NextIndex(r, 0) != OoxmlParts::NextIndex(r, 1)) throw CellChunkNeedsRow();
        rowKnown_ = true;
      }
      rowIndex_ = OoxmlParts::NextIndex(r, rowIndex_);
      columnIndex_ = -1;
    } else if (name == hyperlink_ && hyperlinks_) {
      CaptureLink(attributes);
    } else if (name == c_) {
      BeginCell(attributes);
    } else if (name == dimensionName_ && dimension_ && rowIndex_ < 0) {
      // rowIndex_ is negative until a row has its number, so a dimension element that follows the
      // rows is not reported.
      for (int i = 0; i < attributes.Count(); ++i) {
        if (attributes.LocalName(i) == ref_ && !attributes.Uri(i)) dimension_(attributes.Value(i));
      }
    }
  }

  void EndElement() override {
    if (linkDepth_ >= 0) {
      if (depth_ == linkDepth_) linkDepth_ = -1;
    } else if (inlineDepth_ >= 0) {
      if (depth_ == inlineDepth_) {
        // Setting Inline also makes StartInCell pass over a later `is` of the same cell.
        cell_.Inline = inline_->Finish();
        inlineDepth_ = -1;
      } else {
        inline_->End();
      }
    } else if (cellDepth_ >= 0) {
      if (depth_ == cellDepth_) {
        FinishCell();
      } else if (textDepth_ == depth_) {
        EndText();
      }
    }
    // Lowered last, because the comparisons above need the depth of the element that is closing.
    --depth_;
  }

  void Characters(std::string_view text) override {
    if (linkDepth_ >= 0) {
      return;
    } else if (inlineDepth_ >= 0) {
      inline_->Characters(text);
    } else if (textDepth_ >= 0) {
      // The parser may deliver one text in several runs, so the limit is checked against the sum,
      // before the text grows.
      if (text_->size() + text.size() > kMaxTextBytes) throw Formats::InvalidDataException("cell text too long");
      text_->append(text);
    }
  }

 private:
  std::optional<std::string> Space(const XmlAttributes& a) const {
    for (int i = 0; i < a.Count(); ++i) {
      if (a.LocalName(i) == space_ && a.Uri(i) && Formats::XmlNamespaceUri == a.Uri(i)) return a.Value(i);
    }
    return std::nullopt;
  }

  void BeginCell(const XmlAttributes& attributes) {
    cellDepth_ = depth_;
    // The record still holds the previous cell, so every field has to be reset here; a field left
    // out would leak into cells that lack it. Clearing strings rather than replacing them keeps
    // their room.
    for (int k = 0; k < kCellAttributes; ++k) Slot(cell_, static_cast<CellAttribute>(k))->reset();
    cell_.Space.reset();
    cell_.ValueCount = 0;
    cell_.FirstValue.clear();
    cell_.FirstValueSpace.reset();
    cell_.LastValueEmpty = true;
    cell_.Inline.reset();
    cell_.Formulas.clear();
    for (int i = 0; i < attributes.Count(); ++i) {
      const char* n = attributes.LocalName(i);
      if (attributes.Uri(i)) {
        if (n == space_ && Formats::XmlNamespaceUri == attributes.Uri(i)) cell_.Space = attributes.Value(i);
        continue;
      }
      for (int k = 0; k < kCellAttributes; ++k) {
        if (n == attrNames_[k]) {
          auto* slot = Slot(cell_, static_cast<CellAttribute>(k));
          // A raw value that needs no decoding is copied straight into the slot, without a
          // temporary string for each attribute.
          if (attributes.IsRawValueDecoded(i)) {
            slot->emplace(attributes.RawValue(i));
          } else {
            slot->emplace(attributes.Value(i));
          }
          break;
        }
      }
    }
  }

  void StartInCell(const char* name, const XmlAttributes& attributes) {
    // While a text is open, nested elements start nothing, but Characters still appends what they
    // hold: `<v>1<x>2</x></v>` gives "12".
    if (textDepth_ >= 0 || depth_ != cellDepth_ + 1) return;  // only direct children matter
    if (name == v_) {
      ++cell_.ValueCount;
      textDepth_ = depth_;
      if (attributes.Count() == 0) {
        textSpace_.reset();
      } else {
        textSpace_ = Space(attributes);
      }
      if (cell_.ValueCount == 1) {
        text_ = &cell_.FirstValue;
        if (textSpace_ || cell_.FirstValueSpace) cell_.FirstValueSpace = textSpace_;
      } else {
        // Text of a second or later `v` is collected just to learn whether it is empty
        // (LastValueEmpty); FirstValue stays as it was.
        scratch_.clear();
        text_ = &scratch_;
      }
      textKind_ = CellText::Value;
    } else if (name == f_) {
      FormulaElement& f = cell_.Formulas.emplace_back();
      for (int i = 0; i < attributes.Count(); ++i) {
        if (attributes.Uri(i)) {
          if (attributes.LocalName(i) == space_ && Formats::XmlNamespaceUri == attributes.Uri(i)) {
            f.Space = attributes.Value(i);
          }
          continue;
        }
        f.Attributes.emplace_back(attributes.LocalName(i), attributes.Value(i));
      }
      textDepth_ = depth_;
      // Points into the Formulas vector. That holds because no other formula can be added, and so
      // move this one, before EndText drops the pointer.
      text_ = &f.Text;
      textKind_ = CellText::Formula;
    } else if (name == is_ && !cell_.Inline) {
      inlineDepth_ = depth_;
      inline_->Begin(attributes);
    }
  }

  void EndText() {
    // Whitespace-only text is insignificant unless xml:space preserves it.
    // Most texts start with something else, which settles it at once.
    const auto blank = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; };
    if (!text_->empty() && blank(text_->front()) && text_->find_first_not_of(" \t\r\n") == std::string::npos) {
      // The element's own xml:space wins over the cell's: a single blank in `<v
      // xml:space="default">` is cleared even if the cell says "preserve". Text such as " a " is
      // not all blank and stays whole.
      const std::optional<std::string>& own = textKind_ == CellText::Value ? textSpace_ : cell_.Formulas.back().Space;
      const std::optional<std::string>& near = own ? own : cell_.Space;
      if (!(near && *near == "preserve")) text_->clear();
    }
    // Taken after the blank rule, so a last `v` of insignificant white space counts as empty.
    if (textKind_ == CellText::Value) cell_.LastValueEmpty = text_->empty();
    textDepth_ = -1;
    text_ = nullptr;
  }

  void FinishCell() {
    cellDepth_ = -1;
    Core::Model::A1::Position p;
    // A readable reference overrides the running position, row included, and later cells count on
    // from it: after C5 (column 2), a cell without one lands in column 3.
    if (cell_.R && Core::Model::A1::TryParse(*cell_.R, p)) {
      if (!OoxmlParts::IsWithinSheet(p.first, p.second)) {
        throw CorruptPackageException::UnreadablePart(part_);
      }
      rowIndex_ = p.first;
      columnIndex_ = p.second;
      rowKnown_ = true;
    } else {
      if (!rowKnown_) throw CellChunkNeedsRow();
      // Capped because cells without a row are dropped below before the limit check, so a long run
      // of them could otherwise count without end.
      if (columnIndex_ < OoxmlParts::MaxColumns) ++columnIndex_;
    }
    // No row and no reference so far: the cell has no position and is skipped.
    if (rowIndex_ < 0) return;
    OoxmlParts::EnsureWithinSheet(rowIndex_, columnIndex_, part_);
    // The record is reused for the next cell, so a visitor must copy what it wants to keep.
    visit_(rowIndex_, columnIndex_, cell_);
  }

  void CaptureLink(const XmlAttributes& attributes) {
    if (hyperlinks_->size() >= WorksheetCellStream::MaxHyperlinks)
      throw Formats::InvalidDataException("too many hyperlinks");
    HyperlinkElement link;
    for (int i = 0; i < attributes.Count(); ++i) {
      const char* name = attributes.LocalName(i);
      if (const char* uri = attributes.Uri(i)) {
        if (name == id_ && IsRelationshipsNamespace(uri)) link.RelationshipId = attributes.Value(i);
      } else if (name == ref_) {
        link.Ref = attributes.Value(i);
      } else if (name == location_) {
        link.Location = attributes.Value(i);
      } else if (name == tooltip_) {
        link.Tooltip = attributes.Value(i);
      }
    }
    // Counted before the append, while the vector still has its old size. Chunk reads skip this,
    // as CountLink then runs where their links are joined.
    if (countLinks_) WorksheetCellStream::CountLink(guard_, *hyperlinks_, link);
    hyperlinks_->push_back(std::move(link));
    linkDepth_ = depth_;
  }

  // Accepts the transitional namespace and the strict one that maps to it, so `r:id` is found in
  // either kind of workbook.
  static bool IsRelationshipsNamespace(std::string_view uri) {
    if (uri == OoxmlParts::RelationshipsNamespace) return true;
    const auto transitional = StrictNamespaces::ToTransitional(uri);
    return transitional && *transitional == OoxmlParts::RelationshipsNamespace;
  }

  // The references are not owned; the caller's objects must outlive the handler, which lives for
  // one Stream or StreamChunk call.
  const std::string& part_;
  const WorksheetCellStream::CellVisitor& visit_;
  std::vector<HyperlinkElement>* hyperlinks_;
  const WorksheetCellStream::DimensionVisitor& dimension_;
  const char *dimensionName_ = nullptr, *ref_ = nullptr, *location_ = nullptr, *tooltip_ = nullptr, *id_ = nullptr;
  const char *row_ = nullptr, *c_ = nullptr, *v_ = nullptr, *f_ = nullptr, *is_ = nullptr, *hyperlink_ = nullptr,
             *space_ = nullptr;
  const char* attrNames_[kCellAttributes] = {};
  const char*& NameOf(CellAttribute a) { return attrNames_[static_cast<int>(a)]; }
  int depth_ = 0;
  int rowIndex_ = -1, columnIndex_ = -1;
  bool rowKnown_ = true;
  bool countLinks_ = true;
  const char *worksheet_ = nullptr, *sheetData_ = nullptr;
  bool worksheetOpen_ = false;  // the root is a worksheet
  bool sheetDataOpen_ = false;  // and the element open below it its sheet data
  int cellDepth_ = -1;
  int textDepth_ = -1;
  CellText textKind_ = CellText::Value;
  // Where Characters appends: FirstValue, scratch_ or a formula's Text. Set whenever textDepth_
  // is, and null otherwise.
  std::string* text_ = nullptr;
  std::string scratch_;
  std::optional<std::string> textSpace_;
  CellElement cell_;
  int linkDepth_ = -1;          // inside a hyperlink element
  Formats::GrowthGuard guard_;  // counts the links kept
  // Inline strings stream through their rich-text rules instead of a tree.
  std::optional<RichTextStream> inline_;
  int inlineDepth_ = -1;
};

}  // namespace

std::string CellElement::ValueText(bool decode) const {
  // The first `v`'s own xml:space comes before the cell's. Escapes are decoded afterwards, so
  // white space that an escape stands for is not subject to the space rule.
  std::string value = OoxmlParts::SpaceHandled(FirstValue, FirstValueSpace ? &*FirstValueSpace
                                                           : Space         ? &*Space
                                                                           : nullptr);
  return decode ? OoxmlParts::DecodeEscapes(value) : value;
}

void WorksheetCellStream::CountLink(Formats::GrowthGuard& guard, const std::vector<HyperlinkElement>& links,
                                    const HyperlinkElement& link) {
  // Covers both costs of a link: the growth of the vector and the heap memory of its four texts.
  guard.BeforeAppend(links);
  guard.Add(HeapFootprint::Of(link.Ref) + HeapFootprint::Of(link.RelationshipId) + HeapFootprint::Of(link.Location) +
            HeapFootprint::Of(link.Tooltip));
}

namespace {

// The bytes of a chunk behind the start tags that reopen its elements, and
// the '<' that follows it in the part, so that a text run before it ends
// there as it would in the whole part.
class ChunkSource final : public Formats::ByteSource {
 public:
  ChunkSource(std::string_view reopen, std::string_view bytes, bool last)
      : pieces_{reopen, bytes, last ? std::string_view() : std::string_view("<")} {}
  // Fills the buffer across piece borders. With 10 bytes of tags, 100 of chunk, the '<' and n =
  // 64, the reads give 64 (10 + 54), 47 (46 + 1) and then 0, which ends the input.
  std::size_t Read(void* buffer, std::size_t n) override {
    auto* out = static_cast<char*>(buffer);
    std::size_t k = 0;
    for (; k < n && at_ < pieces_.size(); ++at_) {
      std::string_view& piece = pieces_[at_];
      const std::size_t take = std::min(n - k, piece.size());
      // An empty piece may have a null pointer, which memcpy must not be given even for zero
      // bytes.
      if (take > 0) std::memcpy(out + k, piece.data(), take);
      piece.remove_prefix(take);
      k += take;
      if (!piece.empty()) break;
    }
    return k;
  }
  // What is still to be read, since Read shortens the pieces as it goes.
  std::optional<std::uint64_t> SizeHint() const override {
    std::uint64_t n = 0;
    for (std::size_t i = at_; i < pieces_.size(); ++i) n += pieces_[i].size();
    return n;
  }

 private:
  std::array<std::string_view, 3> pieces_;
  std::size_t at_ = 0;
};

}  // namespace

CellChunkEnd WorksheetCellStream::StreamChunk(std::string_view bytes, bool last, const CellChunkStart& start,
                                              const std::string& part, const CellVisitor& visit,
                                              std::vector<HyperlinkElement>* hyperlinks,
                                              const DimensionVisitor& dimension) {
  CellHandler handler(part, visit, hyperlinks, dimension);
  handler.StartChunk(start.Row);
  ChunkSource source(start.Reopen, bytes, last);
  Formats::XmlSaxParser parser(source, handler);
  handler.Bind(parser);
  CellChunkEnd end;
  std::string reopen, unread;
  end.Whole = parser.ParseFast(reopen, unread);
  end.Row = handler.Row();
  // The added '<' must be the one thing left unread, which shows that the chunk's own bytes were
  // used up, and no cell or link may be open. Otherwise AtRows stays false and the caller cannot
  // rely on the cells visited.
  if (!end.Whole && !last && unread == "<" && handler.AtRows()) {
    end.AtRows = true;
    // Lines count only for messages, which a chunk read never gives.
    std::erase(reopen, '\n');
    end.Reopen = std::move(reopen);
  }
  return end;
}

// Here the row is known from the start and links are counted, so CellChunkNeedsRow is never
// thrown. Cells are visited while parsing goes on, so a failure late in the part comes after
// earlier cells have been delivered.
void WorksheetCellStream::Stream(Formats::ByteSource& source, const std::string& part, const CellVisitor& visit,
                                 std::vector<HyperlinkElement>* hyperlinks, const DimensionVisitor& dimension) {
  CellHandler handler(part, visit, hyperlinks, dimension);
  Formats::XmlSaxParser parser(source, handler);
  handler.Bind(parser);
  parser.Parse();
}

}  // namespace Ruvex::Excel
