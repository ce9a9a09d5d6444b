#pragma once
// Reading a large worksheet part on several cores. The inflated part is cut
// into chunks at the start tags of its rows; the chunks are parsed side by
// side, each into cells of its own, and joined in document order into what a
// read in one pass fills. A chunk's parse counts only where it provably gives
// the events the whole part gives for its bytes: the fast path read it to its
// end between two rows, under the same open elements as the first row. A
// chunk whose first row takes its number from the rows before is parsed
// again once those are joined. Anything else (a token the fast path leaves
// to libxml2, a failure, cells out of order, a cut that finds no row) makes
// the whole read give up, so that the part is read in one pass and every
// result, error and limit is that read's own.
// Memory stays bounded: a few chunks per processor are in flight, not the part.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Ruvex.Core/Model/Cell.h"
#include "Ruvex.Excel/Formats/ByteSource.h"
#include "Ruvex.Excel/Formats/MemoryBudget.h"
#include "Ruvex.Excel/Formats/PartProjection.h"
#include "Ruvex.Excel/Formats/SizesSetting.h"
#include "Ruvex.Excel/Ooxml/CellTable.h"
#include "Ruvex.Excel/Ooxml/PackageTables.h"
#include "Ruvex.Excel/Ooxml/WorksheetCellStream.h"

namespace Ruvex::Excel {

// A legacy array formula met while reading, and the cell that holds it.
struct LegacyArrayFormula {
  CellRange Range;
  FormulaElement Formula;
  int Row, Column;
};

// A cell as a chunk read it: its texts lie in the chunk's text store.
struct ChunkCell {
  int Row, Column;
  int SharedIndex;  // its shared string, or -1
  bool HasData, Struck;
  std::uint32_t Text, TextSize;      // its own text, unless shared
  std::uint32_t Strike, StrikeSize;  // its strike ranges, when struck
};

// What the cell elements of one chunk came to, in document order.
struct ChunkCells {
  std::vector<ChunkCell> Cells;
  std::string Texts;
  std::vector<std::pair<int, int>> Uncached;
  std::vector<LegacyArrayFormula> Arrays;
  std::vector<HyperlinkElement> Links;
  std::string Scratch;  // a cell's number made normal, while it is added
  void Add(int row, int column, const ContentText& content, const std::optional<std::string>& strike, bool hasData);
  void Clear();  // keeps the room made
};

// What a read in one pass fills, which the chunks are joined into.
struct ChunkJoin {
  CellTable& Cells;
  std::vector<std::pair<int, int>>& Uncached;
  std::vector<LegacyArrayFormula>& Arrays;
  std::vector<HyperlinkElement>& Links;
  Formats::GrowthGuard& Guard;  // counts the links and uncached cells joined
  std::uint64_t PartSize;
  std::shared_ptr<const std::vector<RichText>> SharedStrings;               // what a shared index refers to
  const std::vector<Core::Model::Cell::SharedText>* LongStrings = nullptr;  // the long ones held apart
  Formats::PartProjection* Projection = nullptr;                            // renewed as chunks are joined
};

class WorksheetChunks {
 public:
  // Adds one cell element at its position to a chunk's cells; runs on any thread.
  using Collector = std::function<void(int row, int column, const CellElement& cell, ChunkCells& into)>;

  struct Sizes {
    std::size_t ChunkBytes = 512u << 10;      // where a chunk is cut, at the next row
    std::uint64_t MinPartBytes = 4ull << 20;  // smaller parts are read in one pass
    // With two, the books read side by side often end apart (one core runs
    // slower than the other): in chunks the first done helps the other.
    int MinProcessors = 2;
  };

  // Whether a part of this many inflated bytes is read in chunks.
  static bool Applies(std::uint64_t partSize);
  // Reads the part from `source` into `join`. False when it must be read in
  // one pass instead; what was joined then is to be thrown away.
  static bool Read(Formats::ByteSource& source, const std::string& part, const Collector& collect,
                   const WorksheetCellStream::DimensionVisitor& dimension, const ChunkJoin& join);

  // How many parts were read in chunks so far in this process.
  static std::uint64_t PartsJoined() noexcept;

  // Other sizes while it lives (tests put cuts everywhere); nests.
  using SizesOverride = Formats::SizesSetting<Sizes>::Override;
  static Sizes Current() { return Formats::SizesSetting<Sizes>::Current(); }
};

}  // namespace Ruvex::Excel
