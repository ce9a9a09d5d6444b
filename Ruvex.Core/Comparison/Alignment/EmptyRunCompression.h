#pragma once
// Long runs of empty lines (blank rows between blocks, thousands of trailing
// blank rows) would make the alignment table large for nothing. Before
// alignment a run longer than the threshold keeps its first and last halves
// of the threshold; the removed middle is recorded as a slot and reinserted
// into the pairing afterwards, facing the removed lines of the other side.

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Ruvex.Core/Comparison/Alignment/Line.h"
#include "Ruvex.Core/Matching/Correspondence.h"

namespace Ruvex::Core::Comparison {

class EmptyRunCompression {
 public:
  struct Slot {
    int Position = 0;       // index in the kept lines before which the removed lines belong
    int OriginalStart = 0;  // full-list index of the first removed line
    int Count = 0;          // number of removed, consecutive lines
    std::string ToString() const;
    friend bool operator==(const Slot&, const Slot&) = default;
  };

  struct Compressed {
    LineList Lines;             // the kept lines in order
    std::vector<int> Original;  // full-list index of each kept line
    std::vector<Slot> Slots;
    std::string ToString() const;
    friend bool operator==(const Compressed&, const Compressed&) = default;
  };

  // Absent when nothing was removed (threshold <= 1, no more lines than the
  // threshold, or no run longer than it). Lines in `protectedLines` are never removed.
  static std::optional<Compressed> Compress(const LineList& lines, int threshold, const std::set<int>* protectedLines);

  // An empty line that may be removed.
  static bool IsCompressible(const Line& line, int index, const std::set<int>* protectedLines) noexcept;

  // The pairing of the compressed lists brought back to the full lists.
  static Matching::Pairing Expand(const Matching::Pairing& pairing, const Compressed* a, const Compressed* b,
                                  const LineList& fullA, const LineList& fullB, const std::set<int>* protectedA,
                                  const std::set<int>* protectedB);

  // The removed lines put back: a slot whose position is reached goes in
  // before the next entry that carries a line of its side; slots of both
  // sides due together face each other (EmitPaired).
  static Matching::Pairing Reinsert(const Matching::Pairing& pairing, const Compressed* a, const Compressed* b);
  // a - l leading A lines alone, the last l A lines paired with the first l B
  // lines, then the remaining B lines alone (l = the smaller count).
  static void EmitPaired(const Slot& a, const Slot& b, Matching::Pairing& out);
  // Every stretch of consecutive entries whose lines are all empty rewritten in
  // the shape of EmitPaired.
  static Matching::Pairing NormalizeEmptyStretches(const Matching::Pairing& pairing, const LineList& fullA,
                                                   const LineList& fullB, const std::set<int>* protectedA,
                                                   const std::set<int>* protectedB);
  static bool IsEmptyStep(const Matching::Correspondence& entry, const LineList& fullA, const LineList& fullB,
                          const std::set<int>* protectedA, const std::set<int>* protectedB) noexcept;
};

}  // namespace Ruvex::Core::Comparison
