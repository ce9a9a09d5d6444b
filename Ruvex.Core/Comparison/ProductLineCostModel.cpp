/*
 * Turns two sheets into a line matching problem whose costs are the weights of the cells that do
 * not agree. EntryOf prepares each sheet once per side: it interns the texts, so that equal ids
 * mean equal texts across both sheets, and keeps the tables a cell's weight comes from. Build
 * makes lines of tokens from these entries and supplies the cost functions: a gap costs a line's
 * whole weight, a pairing the weight of both lines less what their aligned tokens agree on. The
 * floor provider bounds from below what lines can cost outside a band of diagonals.
 */
#include "Ruvex.Core/Comparison/ProductLineCostModel.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <utility>

#include "Ruvex.Core/Comparison/CellMatch.h"
#include "Ruvex.Core/Comparison/CrossAxisMap.h"
#include "Ruvex.Core/Comparison/LineBuilder.h"
#include "Ruvex.Core/Text/Utf8.h"

namespace Ruvex::Core::Comparison {

namespace {

// The same value ClassNats gives an ASCII character that is not a digit, so LineWeights measures
// texts in units of one such character.
constexpr double AsciiNats = 4.543;

// Rounds to a multiple of 1/65536. Sums and differences of such values are exact in a double up to
// 2^37, so the order in which token weights are added or subtracted does not change a cost.
double Quantize(double value) { return std::nearbyint(value * 65536.0) / 65536.0; }

// First and last line index holding each key of a line list.
using KeyLineIndex = std::unordered_map<std::uint64_t, std::pair<int, int>>;

// Lines keyed by position agree on a comment or a link also where their
// contents differ, so each part of a token gets a key of its own: a token's
// part can only lower a pairing's cost where the other side holds that part
// at the same position. (Keying the whole token by position and content would
// let a floor count comment and link weights that a pairing does recover, and
// the band accept a costlier path than the full table.)
enum class Part : std::uint64_t { Content = 0, Comment = 1, Link = 2 };

// The part takes the top two bits, the position bits 31 to 61 and the id the bits below. The
// fields stay apart as long as position and id are not negative: comment 5 at position 1 gives
// 2^62 + 2^31 + 5.
std::uint64_t PartKey(Part part, int cross, int id) {
  return (static_cast<std::uint64_t>(part) << 62) | (static_cast<std::uint64_t>(static_cast<std::uint32_t>(cross)) << 31) |
         static_cast<std::uint32_t>(id);
}

template <class Visit>
void ForEachKey(const LineToken& token, bool contentKeyed, Visit visit) {
  if (contentKeyed) {
    // By content, a comment or link can agree only when the contents pair up, so one key stands
    // for the token's whole weight.
    visit(ProductLineCostModel::TokenKey(token, true), token.WTotal());
    return;
  }
  visit(PartKey(Part::Content, token.CrossIndex, token.ContentId), token.WContent);
  if (token.CommentId >= 0) visit(PartKey(Part::Comment, token.CrossIndex, token.CommentId), token.WComment);
  if (token.LinkId >= 0) visit(PartKey(Part::Link, token.CrossIndex, token.LinkId), token.WLink);
}

KeyLineIndex IndexKeys(std::span<const LineRef> lines, bool contentKeyed) {
  KeyLineIndex index;
  for (int i = 0; i < static_cast<int>(lines.size()); ++i)
    for (const LineToken& token : lines[static_cast<std::size_t>(i)]->Tokens())
      ForEachKey(token, contentKeyed, [&](std::uint64_t key, double) {
        const auto [it, added] = index.try_emplace(key, i, i);
        if (!added) it->second.second = i;
      });
  return index;
}

// For every line: its weight minus what its tokens could agree on with lines
// of the other side beyond the edge (upper: a later line than edge(i); else
// an earlier one).
template <class Edge>
std::vector<double> Floors(std::span<const LineRef> lines, const KeyLineIndex& other, bool contentKeyed, Edge edge,
                           bool upper) {
  std::vector<double> floors(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& line = *lines[i];
    const long long limit = edge(static_cast<long long>(i));
    double reachable = 0;
    for (const LineToken& token : line.Tokens())
      ForEachKey(token, contentKeyed, [&](std::uint64_t key, double weight) {
        const auto it = other.find(key);
        // First and last line are enough to know whether the key occurs beyond the edge: with a
        // last line of 9 and a limit of 7 it does. The limit itself lies inside the band, hence
        // the strict comparisons.
        if (it != other.end() && (upper ? it->second.second > limit : it->second.first < limit)) reachable += weight;
      });
    // DiffCost takes an agreed weight off on both sides, so each line subtracts its own share
    // here. A line of weight 10 with 4 reachable cannot cost less than 6 out there, and as a gap
    // it costs the full 10.
    floors[i] = line.Weight() - reachable;
  }
  return floors;
}

std::shared_ptr<const std::vector<double>> Share(std::vector<double> values) {
  return std::make_shared<const std::vector<double>>(std::move(values));
}

// What makes a cell's weight: the weights of its row and column, the user's
// factors, and the rarity of its texts.
struct WeightTables {
  std::vector<double> rowWeights, columnWeights;
  WeightFactorMap rowFactors, columnFactors;
  bool useRarity = false;

  static double LineWeight(const std::vector<double>& weights, int index) {
    // LineWeights ends its table at the last used line; an index past that has the neutral weight
    // 1.
    return static_cast<std::size_t>(index) < weights.size() ? weights[static_cast<std::size_t>(index)] : 1.0;
  }
  double U(const Model::Cell& cell) const {
    return (LineWeight(rowWeights, cell.Row()) * rowFactors.FactorOf(cell.Row())) *
           (LineWeight(columnWeights, cell.Column()) * columnFactors.FactorOf(cell.Column()));
  }
  // rarityOf(text) is only asked for texts of the cell.
  template <class RarityOf>
  CellWeight Weigh(const Model::Cell& cell, bool byFormula, RarityOf rarityOf) const {
    const double u = U(cell);
    CellWeight w;
    // An empty content weighs nothing, and its rarity is not asked for because BuildRarity does
    // not count empty keys. Without rarity every other content counts 1, while comments and links
    // weigh 0 and have no influence on the costs.
    w.RarityContent = CellMatch::Key(cell, byFormula).empty() ? 0.0 : useRarity ? rarityOf(0) : 1.0;
    w.RarityComment = useRarity && cell.Comment() ? rarityOf(1) : 0.0;
    w.RarityLink = useRarity && cell.Link() ? rarityOf(2) : 0.0;
    w.Content = Quantize(u * w.RarityContent);
    w.Comment = Quantize(u * w.RarityComment);
    w.Link = Quantize(u * w.RarityLink);
    return w;
  }
};

struct CellIds {
  int content, comment, link;
};

}  // namespace

// Per sheet and side: the interned ids of every cell and the small tables its
// weight is computed from, so that a line build costs no lookup by text.
struct ProductLineCostModel::GridEntry {
  std::shared_ptr<const Model::Sheet> sheet;  // identity, and kept alive so the address is never reused
  bool isA = false;
  std::vector<CellIds> ids;       // indexed like the sheet's cells
  std::vector<double> rarityById; // rarity of the sheet's texts by interned id
  WeightTables tables;
  std::unique_ptr<std::vector<CellWeight>> weights;  // built only when asked for

  // An absent comment or link has the id -1, which would be a bad index; Weigh asks for a part's
  // rarity only when the cell has that part.
  CellWeight WeightOf(std::size_t k, bool byFormula) const {
    const CellIds& id = ids[k];
    return tables.Weigh(sheet->Cells()[k], byFormula, [&](int part) {
      return rarityById[static_cast<std::size_t>(part == 0 ? id.content : part == 1 ? id.comment : id.link)];
    });
  }
};

ProductLineCostModel::ProductLineCostModel(ComparisonOptions options, bool useCrossPairing)
    : options_(std::move(options)), byFormula_(options_.CompareByFormula), useCrossPairing_(useCrossPairing) {}

// Defined here, where GridEntry is a complete type, because grids_ destroys its entries through
// unique_ptr.
ProductLineCostModel::~ProductLineCostModel() = default;

// Ids count up from 0 in order of first use, which leaves -1 free for an absent text. Contents,
// comments and links share one numbering.
int ProductLineCostModel::InternId(std::string_view text) {
  if (const auto it = ids_.find(text); it != ids_.end()) return it->second;
  const int id = static_cast<int>(ids_.size());
  ids_.emplace(std::string(text), id);
  return id;
}

ProductLineCostModel::GridEntry& ProductLineCostModel::EntryOf(const SheetGrid& grid, bool isA) {
  // The side is part of the match because the user's factors differ between A and B; one sheet
  // used on both sides gets two entries.
  for (const auto& entry : grids_)
    if (entry->sheet == grid.Sheet() && entry->isA == isA) return *entry;
  auto entry = std::make_unique<GridEntry>();
  entry->sheet = grid.Sheet();
  entry->isA = isA;
  const auto& cells = grid.Sheet()->Cells();
  entry->ids.resize(cells.size());
  for (std::size_t k = 0; k < cells.size(); ++k) {
    const Model::Cell& cell = cells[k];
    CellIds& id = entry->ids[k];
    id.content = InternId(CellMatch::Key(cell, byFormula_));
    id.comment = cell.Comment() ? InternId(*cell.Comment()) : -1;
    id.link = cell.Link() ? InternId(*cell.Link()) : -1;
  }
  WeightTables& tables = entry->tables;
  tables.rowWeights = LineWeights(grid, Axis::Row, byFormula_);
  tables.columnWeights = LineWeights(grid, Axis::Column, byFormula_);
  tables.rowFactors = isA ? options_.RowWeightFactorsA : options_.RowWeightFactorsB;
  tables.columnFactors = isA ? options_.ColumnWeightFactorsA : options_.ColumnWeightFactorsB;
  tables.useRarity = options_.UseRarityWeight;
  if (tables.useRarity) {
    // Must come after the interning loop: by now ids_ holds every text of this sheet, so the table
    // is long enough and the lookups below find their text. Ids that belong to other sheets alone
    // keep 0.
    entry->rarityById.assign(ids_.size(), 0.0);
    for (const auto& [text, rarity] : BuildRarity(grid, byFormula_, options_.RarityLengthCap))
      entry->rarityById[static_cast<std::size_t>(ids_.find(text)->second)] = rarity;
  }
  // Growing grids_ moves the pointers but not the entries, so references handed out earlier stay
  // valid. Build relies on this when it fetches the entry of B while holding that of A.
  grids_.push_back(std::move(entry));
  return *grids_.back();
}

const std::vector<CellWeight>& ProductLineCostModel::CellWeights(const SheetGrid& grid, bool isA) {
  GridEntry& entry = EntryOf(grid, isA);
  // Computed for the whole sheet at the first request and then kept; CellWeightOf computes a
  // single weight without filling this list.
  if (!entry.weights) {
    auto weights = std::make_unique<std::vector<CellWeight>>(entry.ids.size());
    for (std::size_t k = 0; k < entry.ids.size(); ++k) (*weights)[k] = entry.WeightOf(k, byFormula_);
    entry.weights = std::move(weights);
  }
  return *entry.weights;
}

CellWeight ProductLineCostModel::CellWeightOf(const SheetGrid& grid, bool isA, std::size_t cellIndex) {
  return EntryOf(grid, isA).WeightOf(cellIndex, byFormula_);
}

LineMatchingProblem ProductLineCostModel::Build(Axis axis, const SheetGrid& gridA, const SheetGrid& gridB,
                                                const Matching::Pairing* crossPairing) {
  const CrossAxisMap cross = CrossAxisMap::Of(crossPairing);
  // A pairing of the other axis counts only if the model was created to use it; otherwise the gap
  // options decide how tokens compare.
  const bool mapCross = useCrossPairing_ && crossPairing != nullptr;
  // Tokens compare by position when their cross positions are mapped through a
  // pairing or the cross axis has no gaps, by content otherwise.
  const bool contentKeyed =
      mapCross ? false : (axis == Axis::Column ? options_.ConsiderRowGaps : options_.ConsiderColumnGaps);
  const GridEntry& a = EntryOf(gridA, true);
  const GridEntry& b = EntryOf(gridB, false);

  LineMatchingProblem problem;
  auto build = [&](const SheetGrid& grid, const GridEntry& entry, const CrossAxisMap::Side& side) {
    return LineBuilder::BuildWith(axis, grid, side, contentKeyed, mapCross, [&](std::size_t k, const Model::Cell&) {
      const CellWeight w = entry.WeightOf(k, byFormula_);
      const CellIds& id = entry.ids[k];
      return LineToken{0, id.content, id.comment, id.link, w.Content, w.Comment, w.Link};
    });
  };
  problem.LinesA = build(gridA, a, cross.A());
  problem.LinesB = build(gridB, b, cross.B());
  const int crossExtent = std::max(CrossExtent(gridA, axis), CrossExtent(gridB, axis));
  // Two lines that agree on nothing cost the same paired as left as two gaps. AllowGainlessMatch
  // exists for this tie.
  problem.GapA = [](const LineRef& line) { return line->Weight(); };
  problem.GapB = [](const LineRef& line) { return line->Weight(); };
  // The functions capture plain values, not the model or locals of Build, so they can be called
  // after Build has returned.
  problem.Diff = [contentKeyed](const LineRef& x, const LineRef& y) { return DiffCost(*x, *y, contentKeyed); };
  problem.AllowGainlessMatch = [contentKeyed, crossExtent](const LineRef& x, const LineRef& y) {
    return AllowGainlessMatch(*x, *y, contentKeyed, crossExtent);
  };
  problem.OutFloors = MakeOutFloorProvider(contentKeyed);
  return problem;
}

// ---- pairing costs ---------------------------------------------------------

std::uint64_t ProductLineCostModel::TokenKey(const LineToken& token, bool contentKeyed) noexcept {
  // The position is left out, so a content that has moved along the line keeps its key. By
  // position, content 7 at position 3 becomes 3 * 2^32 + 7.
  if (contentKeyed) return static_cast<std::uint32_t>(token.ContentId);
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(token.CrossIndex)) << 32) |
         static_cast<std::uint32_t>(token.ContentId);
}

// Adds the weights of both sides, since the same text can weigh differently in the two sheets:
// equal contents of weight 3 and 2 agree on 5. The tests for ids of at least 0 keep two absent
// comments or links, both -1, from counting as equal.
double ProductLineCostModel::AgreedWeight(const LineToken& a, const LineToken& b) noexcept {
  double agreed = 0;
  if (a.ContentId == b.ContentId) agreed += a.WContent + b.WContent;
  if (a.CommentId >= 0 && a.CommentId == b.CommentId) agreed += a.WComment + b.WComment;
  if (a.LinkId >= 0 && a.LinkId == b.LinkId) agreed += a.WLink + b.WLink;
  return agreed;
}

namespace {
// Walks two sorted token arrays together; calls onPair for tokens of equal key.
template <class OnPair>
void WalkAligned(const std::vector<LineToken>& x, const std::vector<LineToken>& y, bool contentKeyed, OnPair onPair) {
  // A merge that needs both lists in ascending order of the key in use; otherwise pairs are
  // missed. Equal keys pair one to one: contents 4, 4, 7 against 4, 7 pair the first 4 and the 7,
  // and the second 4 stays alone.
  std::size_t i = 0, j = 0;
  if (contentKeyed) {
    while (i < x.size() && j < y.size()) {
      const int kx = x[i].ContentId, ky = y[j].ContentId;
      if (kx < ky) ++i;
      else if (ky < kx) ++j;
      else onPair(x[i++], y[j++]);
    }
  } else {
    while (i < x.size() && j < y.size()) {
      const int kx = x[i].CrossIndex, ky = y[j].CrossIndex;
      if (kx < ky) ++i;
      else if (ky < kx) ++j;
      else onPair(x[i++], y[j++]);
    }
  }
}
}  // namespace

double ProductLineCostModel::DiffCost(const Line& a, const Line& b, bool contentKeyed) noexcept {
  double agreed = 0;
  WalkAligned(a.Tokens(), b.Tokens(), contentKeyed,
              [&](const LineToken& x, const LineToken& y) { agreed += AgreedWeight(x, y); });
  // With weights 10 and 9 and an agreement of 12 the pairing costs 7, against 19 for leaving both
  // lines as gaps.
  return a.Weight() + b.Weight() - agreed;
}

int ProductLineCostModel::AlignedPairCount(const Line& a, const Line& b, bool contentKeyed) noexcept {
  int count = 0;
  WalkAligned(a.Tokens(), b.Tokens(), contentKeyed, [&](const LineToken&, const LineToken&) { ++count; });
  return count;
}

bool ProductLineCostModel::AllowGainlessMatch(const Line& a, const Line& b, bool contentKeyed,
                                              int crossExtent) noexcept {
  // Aligned tokens count once: 3 and 4 tokens with 2 aligned pairs occupy 5 places, so the match
  // is allowed from a cross extent of 10, when at most half of it is filled. An aligned pair
  // counts even if its texts differ.
  const long long occupied = static_cast<long long>(a.Tokens().size()) + static_cast<long long>(b.Tokens().size()) -
                             AlignedPairCount(a, b, contentKeyed);
  return crossExtent >= 2 * occupied;
}

LineMatchingProblem::FloorFunction ProductLineCostModel::MakeOutFloorProvider(bool contentKeyed) {
  struct State {
    const LineRef* listA = nullptr;
    std::size_t sizeA = 0;
    const LineRef* listB = nullptr;
    std::size_t sizeB = 0;
    KeyLineIndex indexA, indexB;
  };
  // Copies of the returned function share this state. A list is recognised by address and length
  // alone, so its lines must not be changed in place between calls.
  auto state = std::make_shared<State>();
  return [state, contentKeyed](std::span<const LineRef> a, std::span<const LineRef> b, int kLo, int kHi) {
    // The index of a list is kept while the same list comes back.
    if (a.data() != state->listA || a.size() != state->sizeA || !state->listA) {
      state->indexA = IndexKeys(a, contentKeyed);
      state->listA = a.data(), state->sizeA = a.size();
    }
    if (b.data() != state->listB || b.size() != state->sizeB || !state->listB) {
      state->indexB = IndexKeys(b, contentKeyed);
      state->listB = b.data(), state->sizeB = b.size();
    }
    const long long lo = kLo, hi = kHi;
    Matching::OutOfBandFloors floors;
    floors.RhoUp = Share(Floors(a, state->indexB, contentKeyed, [hi](long long i) { return i + hi; }, true));
    floors.SigmaUp = Share(Floors(b, state->indexA, contentKeyed, [hi](long long j) { return j - hi; }, false));
    floors.RhoDown = Share(Floors(a, state->indexB, contentKeyed, [lo](long long i) { return i + lo; }, false));
    floors.SigmaDown = Share(Floors(b, state->indexA, contentKeyed, [lo](long long j) { return j - lo; }, true));
    return floors;
  };
}

// ---- weights ---------------------------------------------------------------

double ProductLineCostModel::ClassNats(char32_t cp) noexcept {
  // Each test relies on the ones before it, so their order matters: the digits must be taken out
  // before the general ASCII limit. U+30A2 passes 0x303F, stops at 0x30FF and gets 4.382.
  // Full-width digits, up to 0xFF19, count like ASCII ones.
  if (cp >= U'0' && cp <= U'9') return 2.303;
  if (cp <= 0x7F) return 4.543;
  if (cp <= 0x303F) return 4.605;
  if (cp <= 0x30FF) return 4.382;
  if (cp <= 0x33FF) return 4.605;
  if (cp <= 0x4DBF) return 8.006;
  if (cp <= 0x4DFF) return 4.605;
  if (cp <= 0x9FFF) return 8.006;
  if (cp <= 0xFF0F) return 4.605;
  if (cp <= 0xFF19) return 2.303;
  if (cp <= 0xFF65) return 4.605;
  if (cp <= 0xFF9F) return 4.382;
  return 4.605;
}

// A repeated character adds nothing: "aa1" gives 4.543 + 2.303 = 6.846.
double ProductLineCostModel::DescriptionNats(std::string_view text) {
  // Distinct code points, summed in order of first appearance.
  double nats = 0;
  std::vector<char32_t> seen;
  std::unordered_set<char32_t> seenMany;
  Text::ForEachCodePoint(text, [&](char32_t cp) {
    // A short list is searched directly, and the set takes over from 64 distinct characters on. It
    // must first receive those already seen, or they would be counted a second time.
    if (seen.size() < 64) {
      if (std::find(seen.begin(), seen.end(), cp) != seen.end()) return;
      seen.push_back(cp);
      if (seen.size() == 64) seenMany.insert(seen.begin(), seen.end());
    } else if (!seenMany.insert(cp).second) {
      return;
    }
    nats += ClassNats(cp);
  });
  return nats;
}

std::vector<double> ProductLineCostModel::LineWeights(const SheetGrid& grid, Axis axis, bool byFormula) {
  const std::vector<int>& indexes = axis == Axis::Row ? grid.RowIndexes() : grid.ColumnIndexes();
  // Takes the last index as the largest, so the indexes must be ascending. Unused lines in between
  // keep the weight 1.
  const int extent = indexes.empty() ? 0 : indexes.back() + 1;
  std::vector<double> weights(static_cast<std::size_t>(extent), 1.0);
  // A text's nats are computed once for the whole sheet. The line number starts at -1, which no
  // line has, so the first occurrence counts.
  std::unordered_map<std::string_view, std::pair<double, int>> nats;  // text -> (nats, line last counted)
  for (const int line : indexes) {
    double sum = 0;
    bool any = false;
    for (const Model::Cell& cell : axis == Axis::Row ? grid.Row(line) : grid.Column(line)) {
      const std::string& key = CellMatch::Key(cell, byFormula);
      if (key.empty()) continue;
      auto [it, added] = nats.try_emplace(key, 0.0, -1);
      if (added) it->second.first = DescriptionNats(key);
      if (it->second.second == line) continue;  // counted once per line
      it->second.second = line;
      sum += it->second.first / AsciiNats;
      any = true;
    }
    // The root damps long lines and the floor keeps short ones at 1: cells "a", "b", "c" and "d"
    // sum to 4 and give 2, while a lone "5" gives about 0.71 and is raised to 1.
    if (any) weights[static_cast<std::size_t>(line)] = std::max(1.0, std::sqrt(sum));
  }
  return weights;
}

std::unordered_map<std::string_view, double> ProductLineCostModel::BuildRarity(const SheetGrid& grid, bool byFormula,
                                                                               double cap) {
  std::unordered_map<std::string_view, long long> counts;
  long long total = 0;
  for (const Model::Cell& cell : grid.Sheet()->Cells()) {
    const std::string& key = CellMatch::Key(cell, byFormula);
    if (!key.empty()) ++counts[key], ++total;
    if (cell.Comment()) ++counts[*cell.Comment()], ++total;
    if (cell.Link()) ++counts[*cell.Link()], ++total;
  }
  std::unordered_map<std::string_view, double> rarity;
  rarity.reserve(counts.size());
  for (const auto& [text, count] : counts) {
    // A text that makes up all occurrences gets 1, and one occurring once in 100 gets 1 + ln 100,
    // about 5.6. A count never exceeds the total, so the result is at least 1.
    double r = 1.0 + std::log(static_cast<double>(total) / static_cast<double>(count));
    // Keeps short texts from weighing much just because they are rare: with a cap of 0.5, "1" gets
    // at most 1 + 0.5 * 2.303, about 2.15. A cap of 0 or less turns the limit off.
    if (cap > 0) r = std::min(r, 1.0 + cap * DescriptionNats(text));
    rarity.emplace(text, r);
  }
  // The keys are views of texts held by the sheet, so the map must not outlive it.
  return rarity;
}

std::vector<CellWeight> ProductLineCostModel::ComputeCellWeights(const SheetGrid& grid, bool useRarity, bool byFormula,
                                                                 const WeightFactorMap& rowFactors,
                                                                 const WeightFactorMap& columnFactors, double cap) {
  // Uses the same tables and formula as a GridEntry, but looks rarity up by text, so it interns
  // nothing and leaves no entry behind.
  WeightTables tables;
  tables.rowWeights = LineWeights(grid, Axis::Row, byFormula);
  tables.columnWeights = LineWeights(grid, Axis::Column, byFormula);
  tables.rowFactors = rowFactors;
  tables.columnFactors = columnFactors;
  tables.useRarity = useRarity;
  std::unordered_map<std::string_view, double> rarity;
  if (useRarity) rarity = BuildRarity(grid, byFormula, cap);

  const auto& cells = grid.Sheet()->Cells();
  std::vector<CellWeight> result(cells.size());
  for (std::size_t k = 0; k < cells.size(); ++k) {
    const Model::Cell& cell = cells[k];
    result[k] = tables.Weigh(cell, byFormula, [&](int part) {
      // The lookup throws on an unknown text, but Weigh asks only for parts the cell has, and
      // BuildRarity counted those with the same byFormula.
      return rarity.at(part == 0 ? std::string_view(CellMatch::Key(cell, byFormula))
                       : part == 1 ? std::string_view(*cell.Comment())
                                   : std::string_view(*cell.Link()));
    });
  }
  return result;
}

int ProductLineCostModel::CrossExtent(const SheetGrid& grid, Axis axis) noexcept {
  // The cells of a row lie along the columns, so the extent across a row is the column count, and
  // the other way round.
  return axis == Axis::Row ? grid.Sheet()->ColumnCount() : grid.Sheet()->RowCount();
}

}  // namespace Ruvex::Core::Comparison
