#pragma once
// Rewriting a large sheet part on several cores. The part is cut into chunks
// at the start tags of its rows (as WorksheetChunks cuts it for reading).
// What comes before the first row is rewritten in one pass; the chunks of rows
// are rewritten side by side, each by a rewrite of its own, and joined in
// document order into the copy; the last chunk, with everything after the
// rows, is again rewritten in one pass. The copy's bytes are those of a
// rewrite of the whole part in one pass:
// - a chunk starts from the state the rows before it leave (the current row,
//   the inserted rows already written); that state is guessed from the row
//   number before the cut, and a chunk whose guess proves wrong at the join is
//   rewritten again there from the state the join knows;
// - new cell formats get their numbers in order of first use, so a chunk
//   leaves holes in its output and records what it asked for, and the join
//   asks the styles in chunk order and fills the holes;
// - a chunk counts only where the fast scanner read it to its end between two
//   rows and its rewrite met nothing that crosses rows; at anything else (a
//   token left to libxml2, a failure, an element out of place, a chunk too
//   long, a failing source) the rest of the part from that chunk on is
//   rewritten in one pass, reopened on the lines the elements stand on, so
//   every result, error and message is the one-pass rewrite's own.
// Memory stays bounded: a few chunks per processor are in flight.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "Ruvex.Excel/Formats/ByteSource.h"
#include "Ruvex.Excel/Formats/SizesSetting.h"
#include "Ruvex.Excel/Formats/XmlStreamWriter.h"
#include "Ruvex.Excel/Painting/Package/StylesBuilder.h"
#include "Ruvex.Excel/Painting/Package/XmlRewriter.h"

namespace Ruvex::Excel {

// The state a sheet's rewrite carries from row to row.
struct RowCarry {
  int Row = -1;              // the current row, from 0
  std::size_t BandHead = 0;  // the first inserted row not yet passed
  bool operator==(const RowCarry&) const = default;
};

// Style numbers a chunk's rewrite asked for. Each hole of its output (a byte
// 0xFF, which UTF-8 never holds) stands for one request; requests are kept in
// order of first use, so that resolving chunks in order makes the formats a
// rewrite in one pass makes, in its order.
class ChunkStyleRequests {
 public:
  static constexpr char kHole = '\xFF';
  // Records a request; the text to write in place of its number.
  std::string Hole(bool dotted, int index, const std::string* paint);
  std::size_t Holes() const noexcept { return holes_.size(); }
  // The numbers of the holes, in order, from `styles`.
  std::vector<std::string> Resolve(StylesBuilder& styles) const;
  void Clear();

 private:
  using Key = std::tuple<bool, int, bool, std::string>;  // dotted, index, has paint, paint
  std::vector<const Key*> distinct_;
  std::map<Key, std::uint32_t> ids_;
  std::vector<std::uint32_t> holes_;
};

// A sheet's rewrite as the chunked rewrite drives it.
class RowsRewriteHandler : public XmlRewriteHandler {
 public:
  // The main rewrite: between the rows of the sheet data, after a pass.
  virtual bool AtRows() const = 0;
  virtual RowCarry Carry() const = 0;
  virtual void Continue(const RowCarry& carry) = 0;
  // The state after row `row` (from 0) when the rows came in order.
  virtual RowCarry AfterRow(int row) const = 0;
  // A rewrite of one chunk from `start`; called from any thread.
  virtual std::unique_ptr<RowsRewriteHandler> NewChunk(const RowCarry& start, ChunkStyleRequests& requests) const = 0;
  // A chunk's rewrite met what a chunk cannot rewrite alone.
  virtual bool Unusual() const = 0;
};

class ChunkedSheetRewrite {
 public:
  using MakeRewrite = std::function<std::unique_ptr<RowsRewriteHandler>()>;

  struct Sizes {
    std::size_t ChunkBytes = 512u << 10;      // where a chunk is cut, at the next row
    std::uint64_t MinPartBytes = 4ull << 20;  // smaller parts are rewritten in one pass
  };

  // Whether a part of this many inflated bytes is rewritten in chunks; never
  // hangs on the processors, so that nothing about the copy does.
  static bool Applies(std::uint64_t partSize);
  // Rewrites the part, as RewriteXml with `make()` would. `styles` is the
  // builder the rewrites ask through their holes.
  static void Rewrite(Formats::ByteSource& input, Formats::XmlOutput& output, const MakeRewrite& make,
                      StylesBuilder& styles);

  // How many chunks were rewritten side by side and joined so far in this process.
  static std::uint64_t ChunksJoined() noexcept;

  // Other sizes while it lives (tests put cuts everywhere); nests.
  using SizesOverride = Formats::SizesSetting<Sizes>::Override;
  static Sizes Current() { return Formats::SizesSetting<Sizes>::Current(); }
};

}  // namespace Ruvex::Excel
