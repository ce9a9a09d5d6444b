#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Ruvex.Core/Common/HeapFootprint.h"
#include "Ruvex.Core/Model/A1.h"
#include "Ruvex.Core/Model/Cell.h"

using namespace Ruvex::Core::Model;

namespace {

using OptText = Cell::OptText;

// The hash a cell had when it kept its content in a std::string: results
// keyed by it (fingerprints, line tokens) must not move.
std::size_t StringHeldHash(int row, int column, const std::string& content, const std::vector<OptText>& parts) {
  std::size_t h = std::hash<int>{}(row);
  const auto mix = [&h](std::size_t v) { h = h * 1000003u ^ v; };
  mix(std::hash<int>{}(column));
  mix(std::hash<std::string>{}(content));
  for (const OptText& text : parts) mix(text ? std::hash<std::string>{}(*text) : 0x9e3779b9u);
  return h;
}

std::string Bytes(const char* data, std::size_t n) { return std::string(data, n); }

}  // namespace

// Texts on both sides of the room a cell has inside itself: every length,
// embedded NULs and multi-byte characters come back byte for byte, hash as
// before, and equal the same text held shared.
TEST(Cell, TextsAroundTheInlineRoomKeepEveryByte) {
  const std::string e = "\xC3\xA9";  // é, two bytes
  const std::vector<std::string> texts{
      "",
      "1",
      std::string(10, 'k'),
      std::string(11, 'l'),
      std::string(12, 'm'),
      Bytes("a\0b\0c\0d\0e\0f", 11),
      Bytes("a\0b\0c\0d\0e\0f\0", 12),
      e + e + e + e + e + "x",  // 11 bytes, the last character whole
      e + e + e + e + e + e,    // 12 bytes: a character across the room's end
      "x" + e + e + e + e + e,  // 11 bytes ending in a two-byte character
      std::string(14, 'a'),
      std::string(15, 'b'),
      std::string(16, 'c'),
      std::string(17, 'd'),
      Bytes("a\0b\0c\0d\0e\0f\0g\0h", 15),
      Bytes("a\0b\0c\0d\0e\0f\0g\0h\0", 16),
      Bytes("\0", 1),
      e + e + e + e + e + e + e + "x",  // 15 bytes, the last character whole
      e + e + e + e + e + e + e + e,    // 16 bytes: a character across the room's end
      "x" + e + e + e + e + e + e + e,  // 15 bytes ending in a two-byte character
      std::string(1000, 'z'),
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(testing::PrintToString(text));
    const Cell own(4, 7, text);
    const Cell shared(4, 7, Cell::SharedText(text));
    const Cell withComment(4, 7, text, "note");
    EXPECT_EQ(own.Content().size(), text.size());
    EXPECT_EQ(std::string(own.Content()), text);
    EXPECT_EQ(std::string(withComment.Content()), text);
    EXPECT_EQ(own, shared);
    EXPECT_NE(own, withComment);
    EXPECT_EQ(own.IsEmpty(), text.empty());
    const std::vector<OptText> none(5);
    EXPECT_EQ(std::hash<Cell>{}(own), StringHeldHash(4, 7, text, none));
    EXPECT_EQ(std::hash<Cell>{}(shared), StringHeldHash(4, 7, text, none));
    EXPECT_EQ(std::hash<Cell>{}(withComment), StringHeldHash(4, 7, text, {"note", {}, {}, {}, {}}));
    EXPECT_EQ(own.ToString(), "H5: " + text);
    // Short texts take no heap; a shared one is counted where it is kept.
    EXPECT_EQ(own.HeapBytes() == 0, text.size() <= Cell::InlineCapacity);
    EXPECT_GE(own.HeapBytes(), text.size() <= Cell::InlineCapacity ? 0 : text.size());
    EXPECT_EQ(shared.HeapBytes(), 0u);
    EXPECT_GT(withComment.HeapBytes(), 0u);
  }
}

// A long text of the cell's own and nothing else (a seventeen-digit number)
// takes its bytes, a count and a size: a full-precision number of 17 or 18
// characters then takes 32 bytes of heap, not 48.
TEST(Cell, LongOwnTextAloneTakesItsBytesAndACount) {
  using Ruvex::Core::Common::HeapFootprint;
  for (const std::string& text : {std::string("-1234.567890123457"), std::string("96247.79571249707"),
                                  std::string(12, 'w'), std::string(16, 'x'), std::string(300, 'y')}) {
    const Cell own(2, 3, text);
    EXPECT_EQ(own.HeapBytes(), HeapFootprint::Block(8 + text.size())) << text;
    EXPECT_EQ(own.Content(), text);
    EXPECT_FALSE(own.Comment() || own.Formula() || own.Strikes() || own.Link() || own.LinkTooltip());
    EXPECT_EQ(own.WithoutStrikes(), own);
    const Cell copy = own;
    EXPECT_EQ(copy.Content().data(), own.Content().data());  // one text for both
  }
}

TEST(Cell, ExtrasAndSharedTextsKeepTheirParts) {
  auto text = Cell::SharedText("a shared text past the inline room");
  const Cell shared(1, 1, text, std::nullopt, "R1C1", "0-2", "Sheet2!A1", "tip");
  EXPECT_EQ(shared.Content().data(), (*text).data());  // referred to, not copied
  EXPECT_EQ(*shared.Formula(), "R1C1");
  EXPECT_EQ(*shared.Strikes(), "0-2");
  EXPECT_FALSE(shared.Comment());
  const Cell plain = shared.WithoutStrikes();
  EXPECT_EQ(plain.Content().data(), (*text).data());
  EXPECT_FALSE(plain.Strikes());
  EXPECT_EQ(plain, Cell(1, 1, *text, std::nullopt, "R1C1", std::nullopt, "Sheet2!A1", "tip"));
  // Without strikes and other extras, a shared text is held as it is.
  const Cell bare = Cell(1, 1, text, std::nullopt, std::nullopt, "0-1").WithoutStrikes();
  EXPECT_EQ(bare.Content().data(), (*text).data());
  EXPECT_EQ(bare.HeapBytes(), 0u);
  // A short shared text lives in the cell like an own one.
  auto word = Cell::SharedText("Pending");
  const Cell copied(1, 1, word);
  EXPECT_NE(copied.Content().data(), (*word).data());
  EXPECT_EQ(copied, Cell(1, 1, "Pending"));
  word = nullptr;
  EXPECT_EQ(copied.Content(), "Pending");

  // A short own text with extras; WithoutStrikes of a cell without any.
  const Cell noted(0, 0, "x", "", std::nullopt, "0-1");
  EXPECT_EQ(noted.Content(), "x");
  EXPECT_EQ(*noted.Comment(), "");
  EXPECT_EQ(noted.WithoutStrikes(), Cell(0, 0, "x", ""));
  EXPECT_EQ(Cell(0, 0, "x").WithoutStrikes(), Cell(0, 0, "x"));
  // The greatest positions keep their sign bits apart from the form's.
  const Cell far(1048575, 16383, std::string(40, 'q'), "c");
  EXPECT_EQ(far.Row(), 1048575);
  EXPECT_EQ(far.Column(), 16383);
  EXPECT_EQ(far.Address(), "XFD1048576");
}

// Short and long own texts, shared texts and extras: a moved-from cell keeps
// its position and holds "", self-assignment keeps the value.
TEST(Cell, MovesAndSelfAssignmentsAcrossInlineAndHeldForms) {
  auto text = Cell::SharedText(std::string(30, 's'));
  const std::vector<Cell> forms{
      Cell(0, 0, std::string(15, 'i')),      Cell(1, 2, std::string(16, 'h')), Cell(3, 4, text),
      Cell(5, 6, "x", std::nullopt, "R1C1"), Cell(7, 8, text, "note"),
  };
  for (const Cell& from : forms) {
    Cell source = from;
    Cell moved(std::move(source));
    EXPECT_EQ(moved, from);
    EXPECT_EQ(source.Row(), from.Row());
    EXPECT_EQ(source.Column(), from.Column());
    EXPECT_EQ(source.Content(), "");
    EXPECT_TRUE(source.IsEmpty());
    Cell self = from;
    Cell& alias = self;
    self = std::move(alias);
    EXPECT_EQ(self, from);
    self = alias;
    EXPECT_EQ(self, from);
  }
}

namespace {

// Four threads copy the cells, move one out and drop the copies, `rounds` times each.
void CopyOnFourThreads(const std::vector<Cell>& cells, int rounds) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&cells, rounds] {
      for (int round = 0; round < rounds; ++round) {
        std::vector<Cell> copies = cells;
        Cell moved = std::move(copies[static_cast<std::size_t>(round) % copies.size()]);
        copies.clear();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
}

}  // namespace

// Copies share a block between threads; counting it wrongly frees it while
// in use, which the sanitizer build reports.
TEST(Cell, CopiesOnManyThreadsKeepSharedBlocksAlive) {
  auto text = Cell::SharedText(std::string(40, 't'));
  std::vector<Cell> cells{Cell(0, 0, std::string(40, 'o')), Cell(0, 1, text), Cell(0, 2, text, "note"),
                          Cell(0, 3, "short")};
  text = nullptr;
  const std::vector<Cell> expected = cells;
  CopyOnFourThreads(cells, 2000);
  EXPECT_EQ(cells, expected);
  cells.clear();
  EXPECT_EQ(expected[2].Content(), std::string(40, 't'));
  EXPECT_EQ(*expected[2].Comment(), "note");
}

namespace {

// The long texts a table of full-precision numbers holds, and some longer.
std::string PackedText(int i) {
  if (i % 97 == 0) return std::string(static_cast<std::size_t>(16 + i % 4000), static_cast<char>('a' + i % 26));
  return std::to_string(i) + ".12345678901234" + std::to_string(i % 10);
}

}  // namespace

// Long texts packed side by side across many blocks come back byte for
// byte, hash and compare as texts kept apart, count their bytes alone, and
// live on in their cells and copies after the pack and after cells that
// shared their block are gone, also ones gone while it was still filled.
TEST(Cell, PackedTextsLiveWhileAnyCellHoldsThem) {
  constexpr int kCells = 6000;
  std::vector<Cell> kept;
  std::vector<Cell> copies;
  {
    Cell::TextPack pack;
    for (int i = 0; i < kCells; ++i) {
      Cell cell(i, 3, PackedText(i), pack);
      if (i % 3 == 0) continue;  // ended at once, before its block is left
      if (i % 5 == 0) copies.push_back(cell);
      kept.push_back(std::move(cell));
    }
    // Short texts stay in the cell; a text over the packed size gets its own block.
    const Cell shortText(0, 0, "12.5", pack);
    EXPECT_EQ(shortText.HeapBytes(), 0u);
    const std::string huge(20000, 'h');
    const Cell alone(0, 1, huge, pack);
    EXPECT_EQ(alone.Content(), huge);
    EXPECT_EQ(alone.HeapBytes(), Ruvex::Core::Common::HeapFootprint::Block(8 + huge.size()));
    // The longest packed text, one byte more, and the shortest.
    const Cell longest(0, 2, std::string(4095, 'p'), pack);
    EXPECT_EQ(longest.HeapBytes(), 4095u);
    EXPECT_EQ(longest.Content(), std::string(4095, 'p'));
    const Cell past(0, 3, std::string(4096, 'o'), pack);
    EXPECT_EQ(past.HeapBytes(), Ruvex::Core::Common::HeapFootprint::Block(8 + 4096));
    EXPECT_EQ(past.Content(), std::string(4096, 'o'));
    const Cell shortest(0, 4, std::string(Cell::InlineCapacity + 1, 's'), pack);
    EXPECT_EQ(shortest.HeapBytes(), Cell::InlineCapacity + 1);
    EXPECT_EQ(shortest, Cell(0, 4, std::string(Cell::InlineCapacity + 1, 's')));
    Cell::TextPack moved(std::move(pack));
    kept.emplace_back(kCells, 3, PackedText(kCells), moved);
    Cell::TextPack assigned;
    assigned = std::move(moved);
    kept.emplace_back(kCells + 1, 3, PackedText(kCells + 1), assigned);
  }
  for (std::size_t k = 0; k < kept.size(); ++k) {
    const Cell& cell = kept[k];
    const std::string text = PackedText(cell.Row());
    ASSERT_EQ(cell.Content(), text) << cell.Row();
    EXPECT_EQ(cell, Cell(cell.Row(), 3, text));
    EXPECT_EQ(std::hash<Cell>{}(cell), std::hash<Cell>{}(Cell(cell.Row(), 3, text)));
    EXPECT_EQ(cell.HeapBytes(), text.size());
    EXPECT_EQ(cell.MovedTo(1, 1).Content().data(), cell.Content().data());
  }
  kept.clear();
  for (const Cell& copy : copies) EXPECT_EQ(copy.Content(), PackedText(copy.Row()));
}

// Packed cells copied and ended on many threads once their pack is gone:
// a block freed early or twice is what the sanitizer build reports.
TEST(Cell, PackedCopiesOnManyThreadsKeepTheirBlocks) {
  std::vector<Cell> cells;
  {
    Cell::TextPack pack;
    for (int i = 0; i < 400; ++i) cells.emplace_back(i, 0, PackedText(i), pack);
  }
  const std::vector<Cell> expected = cells;
  CopyOnFourThreads(cells, 200);
  EXPECT_EQ(cells, expected);
  cells.clear();
  for (const Cell& cell : expected) EXPECT_EQ(cell.Content(), PackedText(cell.Row()));
}

// Every form at the greatest position the cell holds itself and one beyond
// (a sheet read from a hand-made file may place a cell anywhere): the cell
// keeps its place and its texts through copies, moves and MovedTo either way.
TEST(Cell, PositionsPastThePackedRangeKeepTheirPlace) {
  const int lastRow = Cell::PackedRows - 1, lastColumn = Cell::PackedColumns - 1;
  const struct {
    int row, column;
  } places[]{{lastRow, lastColumn}, {lastRow + 1, 0}, {0, lastColumn + 1}, {INT_MAX - 1, INT_MAX - 1}};
  Cell::TextPack pack;
  const Cell::SharedText shared(std::string(20, 'S'));
  for (const auto& at : places) {
    SCOPED_TRACE(testing::Message() << at.row << "," << at.column);
    const std::vector<Cell> forms{
        Cell(at.row, at.column, "short"),
        Cell(at.row, at.column, std::string(17, 'p'), pack),
        Cell(at.row, at.column, std::string(40, 'o')),
        Cell(at.row, at.column, shared),
        Cell(at.row, at.column, Cell::SharedText("tiny")),
        Cell(at.row, at.column, "x", "note", "R1C1", "0-1", "Sheet2!A1", "tip"),
        Cell(at.row, at.column, shared, std::nullopt, std::nullopt, "0-2"),
    };
    for (const Cell& cell : forms) {
      SCOPED_TRACE(std::string(cell.Content()));
      EXPECT_EQ(cell.Row(), at.row);
      EXPECT_EQ(cell.Column(), at.column);
      const Cell copy = cell;
      EXPECT_EQ(copy, cell);
      EXPECT_EQ(std::hash<Cell>{}(copy), std::hash<Cell>{}(cell));
      Cell source = cell;
      const Cell moved(std::move(source));
      EXPECT_EQ(moved, cell);
      EXPECT_EQ(source.Row(), at.row);
      EXPECT_EQ(source.Column(), at.column);
      // Into the packed range and out of it again.
      const Cell in = cell.MovedTo(3, 4);
      EXPECT_EQ(in.Row(), 3);
      EXPECT_EQ(in.Column(), 4);
      EXPECT_EQ(in.Content(), cell.Content());
      EXPECT_EQ(in.Strikes(), cell.Strikes());
      EXPECT_EQ(in.MovedTo(at.row, at.column), cell);
      const Cell out = cell.MovedTo(lastRow + 5, lastColumn + 5);
      EXPECT_EQ(out.Row(), lastRow + 5);
      EXPECT_EQ(out.Column(), lastColumn + 5);
      EXPECT_EQ(out.Comment(), cell.Comment());
      EXPECT_EQ(out.MovedTo(at.row, at.column), cell);
      EXPECT_EQ(cell.WithoutStrikes().Row(), at.row);
      EXPECT_FALSE(cell.WithoutStrikes().Strikes());
    }
    EXPECT_EQ(forms[0].Address(), A1::ToAddress(at.row, at.column));
  }
}
