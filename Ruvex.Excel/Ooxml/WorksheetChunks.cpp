#include "Ruvex.Excel/Ooxml/WorksheetChunks.h"

#include <tbb/parallel_pipeline.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "Ruvex.Core/Common/Assert.h"
#include "Ruvex.Core/Common/ProcessorCount.h"
#include "Ruvex.Core/Common/RunContext.h"
#include "Ruvex.Excel/Ooxml/RowStartTags.h"
#include "Ruvex.Excel/Ooxml/SharedStringTable.h"

namespace Ruvex::Excel {

namespace {

// Below the fast path's longest token (4 MB), so that no token of a chunk is
// one the whole part's read would leave to libxml2.
constexpr std::size_t kMaxChunkBytes = 3u << 20;

std::atomic<std::uint64_t> partsJoined = 0;

struct Chunk {
  std::string Bytes;  // room; the first Size bytes are the chunk's
  std::size_t Size = 0;
  std::uint64_t Offset = 0;  // of its first byte in the part
  std::size_t Index = 0;
  bool Last = false;
  ChunkCells Cells;
  // The model cells of Cells, made beside the other chunks so that the join
  // in order only moves them into the table.
  std::vector<Core::Model::Cell> Built;
  // Where Built's long own texts are packed (the cells keep the blocks).
  Core::Model::Cell::TextPack Texts;
  CellChunkEnd End;
  bool NeedsRow = false;
  bool Failed = false;
  std::string_view View() const noexcept { return {Bytes.data(), Size}; }
};

// Chunks read out are reused with the room they made, so that a long part
// costs no fresh memory (and no fresh page faults) per chunk.
class ChunkPool {
 public:
  Chunk* Take() {
    std::lock_guard lock(mutex_);
    if (free_.empty()) return all_.emplace_back(std::make_unique<Chunk>()).get();
    Chunk* c = free_.back();
    free_.pop_back();
    return c;
  }
  void Give(Chunk* c) {
    c->Cells.Clear();
    std::lock_guard lock(mutex_);
    free_.push_back(c);
  }

 private:
  std::mutex mutex_;
  std::vector<std::unique_ptr<Chunk>> all_;
  std::vector<Chunk*> free_;
};

class ChunkedRead {
 public:
  ChunkedRead(Formats::ByteSource& source, const std::string& part, const WorksheetChunks::Collector& collect,
              const WorksheetCellStream::DimensionVisitor& dimension, const ChunkJoin& join,
              const WorksheetChunks::Sizes& sizes)
      : source_(source), part_(part), collect_(collect), dimension_(dimension), join_(join), sizes_(sizes) {}

  bool Run() {
    const int processors = std::max(1, Core::Common::ProcessorCount::Get());
    // A chunk for every processor and two more being cut and joined.
    const auto window = static_cast<std::size_t>(processors + 2);
    using Core::Common::RunContext;
    tbb::parallel_pipeline(
        window,
        tbb::make_filter<void, Chunk*>(tbb::filter_mode::serial_in_order,
                                       RunContext::Wrap([this](tbb::flow_control& flow) { return Next(flow); })) &
            tbb::make_filter<Chunk*, Chunk*>(tbb::filter_mode::parallel,
                                             RunContext::Wrap([this](Chunk* c) { return ParseStep(c); })) &
            tbb::make_filter<Chunk*, void>(tbb::filter_mode::serial_in_order,
                                           RunContext::Wrap([this](Chunk* c) { JoinStep(c); })));
    return !abandoned_ && joinedLast_;
  }

 private:
  // Reads until `c` holds `target` bytes or the part ends.
  void Fill(Chunk& c, std::size_t target) {
    if (c.Bytes.size() < target) c.Bytes.resize(target);
    while (c.Size < target && !ended_) {
      const std::size_t n = source_.Read(c.Bytes.data() + c.Size, target - c.Size);
      if (n == 0) ended_ = true;
      c.Size += n;
    }
  }

  // The next chunk, cut at a row start (the first chunk at the first one,
  // which it then reads here: the others need its open elements).
  Chunk* Next(tbb::flow_control& flow) {
    if (abandoned_ || (ended_ && carry_.empty())) {
      flow.stop();
      return nullptr;
    }
    Chunk* c = pool_.Take();
    try {
      if (Cut(*c)) return c;
    } catch (...) {
      // Damaged compressed data: the read in one pass meets it where it does.
    }
    abandoned_ = true;
    pool_.Give(c);
    flow.stop();
    return nullptr;
  }

  bool Cut(Chunk& c) {
    c.Index = next_++;
    c.Offset = offset_;
    c.Last = false;
    c.Size = carry_.size();
    if (c.Bytes.size() < c.Size) c.Bytes.resize(c.Size);
    std::memcpy(c.Bytes.data(), carry_.data(), carry_.size());
    carry_.clear();
    std::size_t target = std::max<std::size_t>(sizes_.ChunkBytes, 1);
    std::size_t cut = 0;
    for (;;) {
      Fill(c, std::max(target, c.Size + 1));
      cut = c.Index == 0 ? RowStartTags::First(c.View()) : RowStartTags::Last(c.View());
      if (cut > 0) break;
      if (ended_) {
        cut = c.Size;
        c.Last = true;
        break;
      }
      if (c.Size >= kMaxChunkBytes) return false;
      target = c.Size + std::max<std::size_t>(sizes_.ChunkBytes, 1);
    }
    if (cut > kMaxChunkBytes) return false;
    carry_.assign(c.Bytes.data() + cut, c.Size - cut);
    c.Size = cut;
    offset_ += cut;
    if (c.Index > 0) return true;
    Parse(c, -1);
    if (c.Failed || c.NeedsRow) return false;
    if (!c.End.AtRows) return c.End.Whole;
    reopen_ = c.End.Reopen;
    return true;
  }

  void Parse(Chunk& c, std::optional<int> row) {
    c.Cells.Clear();
    c.NeedsRow = false;
    c.Failed = false;
    c.End = {};
    try {
      auto visit = [&](int r, int column, const CellElement& e) { collect_(r, column, e, c.Cells); };
      const CellChunkStart start{c.Index == 0 ? std::string_view() : std::string_view(reopen_), row};
      c.End = WorksheetCellStream::StreamChunk(c.View(), c.Last, start, part_, visit, &c.Cells.Links,
                                               c.Index == 0 ? dimension_ : WorksheetCellStream::DimensionVisitor());
    } catch (const CellChunkNeedsRow&) {
      c.NeedsRow = true;
    } catch (...) {
      c.Failed = true;
    }
  }

  Chunk* ParseStep(Chunk* c) {
    if (c->Index > 0 && !abandoned_) Parse(*c, std::nullopt);
    if (!abandoned_ && !c->Failed && !c->NeedsRow) Build(*c);
    return c;
  }

  // The chunk's cells as the table would make them, their texts copied or
  // shared as entering them one by one does.
  void Build(Chunk& c) {
    c.Built.clear();
    const std::vector<ChunkCell>& cells = c.Cells.Cells;
    const std::string_view texts = c.Cells.Texts;
    c.Built.reserve(cells.size());
    for (const ChunkCell& cell : cells) {
      CellTable::OptText strike;
      if (cell.Struck) strike.emplace(texts.substr(cell.Strike, cell.StrikeSize));
      std::string_view text = texts.substr(cell.Text, cell.TextSize);
      if (cell.SharedIndex >= 0) {
        const RichText& shared = (*join_.SharedStrings)[static_cast<std::size_t>(cell.SharedIndex)];
        // A short one is copied into the cell: taken as a text, it costs no
        // count of references to make and drop again.
        if (shared.Text.size() > Core::Model::Cell::InlineCapacity) {
          static const std::vector<Core::Model::Cell::SharedText> kNone;
          c.Built.emplace_back(
              cell.Row, cell.Column,
              SharedStringTable::LongText(*join_.SharedStrings, join_.LongStrings ? *join_.LongStrings : kNone,
                                          static_cast<std::size_t>(cell.SharedIndex)),
              std::nullopt, std::nullopt, std::move(strike));
          continue;
        }
        text = shared.Text;
      }
      if (strike)
        c.Built.emplace_back(cell.Row, cell.Column, text, std::nullopt, std::nullopt, std::move(strike));
      else
        c.Built.emplace_back(cell.Row, cell.Column, text, c.Texts);
    }
  }

  void JoinStep(Chunk* c) {
    if (!abandoned_) {
      try {
        if (!Join(*c)) abandoned_ = true;
      } catch (...) {
        abandoned_ = true;
      }
    }
    pool_.Give(c);
  }

  bool Join(Chunk& c) {
    if (c.NeedsRow) {
      Parse(c, row_);
      if (!c.Failed && !c.NeedsRow) Build(c);
    }
    if (c.Failed || c.NeedsRow) return false;
    if (c.Last ? !c.End.Whole : !c.End.AtRows || c.End.Reopen != reopen_) return false;
    for (HyperlinkElement& link : c.Cells.Links) {
      if (join_.Links.size() >= WorksheetCellStream::MaxHyperlinks) return false;
      WorksheetCellStream::CountLink(join_.Guard, join_.Links, link);
      join_.Links.push_back(std::move(link));
    }
    CellTable& table = join_.Cells;
    const std::vector<ChunkCell>& cells = c.Cells.Cells;
    RUVEX_ASSERT(c.Built.size() == cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (!estimated_ && table.Size() == table.Capacity()) {
        const std::uint64_t read = c.Offset + c.Size * (i + 1) / cells.size();
        estimated_ = table.ReserveByDensity(table.Size(), read, join_.PartSize);
      }
      if (!table.TryAppend(std::move(c.Built[i]), cells[i].HasData)) return false;
    }
    for (const auto& position : c.Cells.Uncached) {
      join_.Guard.BeforeAppend(join_.Uncached);
      join_.Uncached.push_back(position);
    }
    for (LegacyArrayFormula& a : c.Cells.Arrays) join_.Arrays.push_back(std::move(a));
    if (join_.Projection) join_.Projection->Measured(c.Offset + c.Size, table.Size());
    row_ = c.End.Row;
    joinedLast_ = c.Last;
    return true;
  }

  Formats::ByteSource& source_;
  const std::string& part_;
  const WorksheetChunks::Collector& collect_;
  const WorksheetCellStream::DimensionVisitor& dimension_;
  const ChunkJoin& join_;
  const WorksheetChunks::Sizes sizes_;
  ChunkPool pool_;
  std::atomic<bool> abandoned_ = false;
  // Cutting (one thread at a time):
  std::string carry_;  // read past the last cut
  bool ended_ = false;
  std::uint64_t offset_ = 0;
  std::size_t next_ = 0;
  std::string reopen_;  // the open elements at the first row, set before any other chunk is parsed
  // Joining (one thread at a time):
  int row_ = -1;
  bool estimated_ = false;
  bool joinedLast_ = false;
};

}  // namespace

void ChunkCells::Add(int row, int column, const ContentText& content, const std::optional<std::string>& strike,
                     bool hasData) {
  ChunkCell& cell = Cells.emplace_back();
  cell.Row = row;
  cell.Column = column;
  cell.SharedIndex = content.SharedIndex;
  cell.HasData = hasData;
  cell.Struck = strike.has_value();
  const std::string_view text = content.SharedIndex < 0 ? content.Text() : std::string_view();
  const std::string_view strikes = strike ? std::string_view(*strike) : std::string_view();
  // A chunk's texts stay far below this; past it the chunk is not read.
  if (Texts.size() + text.size() + strikes.size() > UINT32_MAX) throw std::length_error("chunk texts");
  cell.Text = static_cast<std::uint32_t>(Texts.size());
  cell.TextSize = static_cast<std::uint32_t>(text.size());
  Texts.append(text);
  cell.Strike = static_cast<std::uint32_t>(Texts.size());
  cell.StrikeSize = static_cast<std::uint32_t>(strikes.size());
  Texts.append(strikes);
}

void ChunkCells::Clear() {
  Cells.clear();
  Texts.clear();
  Uncached.clear();
  Arrays.clear();
  Links.clear();
}

bool WorksheetChunks::Applies(std::uint64_t partSize) {
  const Sizes now = Current();
  return partSize >= now.MinPartBytes && Core::Common::ProcessorCount::Get() >= now.MinProcessors;
}

bool WorksheetChunks::Read(Formats::ByteSource& source, const std::string& part, const Collector& collect,
                           const WorksheetCellStream::DimensionVisitor& dimension, const ChunkJoin& join) {
  ChunkedRead read(source, part, collect, dimension, join, Current());
  try {
    if (!read.Run()) return false;
  } catch (...) {
    // Short of memory for the chunks themselves: the read in one pass decides.
    return false;
  }
  partsJoined.fetch_add(1, std::memory_order_relaxed);
  return true;
}

std::uint64_t WorksheetChunks::PartsJoined() noexcept { return partsJoined.load(std::memory_order_relaxed); }

}  // namespace Ruvex::Excel
