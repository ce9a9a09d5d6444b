/*
 * Shortens long runs of empty lines before an alignment and rebuilds the full pairing after it.
 * Compress works on one list at a time and returns the kept lines, their full-list indexes and a
 * slot per gap. Expand takes the pairing of the kept lines, lets Reinsert translate indexes and
 * fill the slots, then has NormalizeEmptyStretches bring empty stretches into one shape. Both
 * steps lay out empty lines through EmitPaired, and the protected sets given to Expand must be
 * those given to Compress.
 */
#include "Ruvex.Core/Comparison/Alignment/EmptyRunCompression.h"

#include <algorithm>

namespace Ruvex::Core::Comparison {

using Matching::Correspondence;
using Matching::Pairing;

std::string EmptyRunCompression::Slot::ToString() const {
  return "Slot { Position = " + std::to_string(Position) + ", OriginalStart = " + std::to_string(OriginalStart) +
         ", Count = " + std::to_string(Count) + " }";
}

std::string EmptyRunCompression::Compressed::ToString() const {
  std::string slots;
  for (const Slot& slot : Slots) slots += (slots.empty() ? "" : ", ") + slot.ToString();
  return "Compressed { Lines = Line[" + std::to_string(Lines.size()) + "], Original = Int32[" +
         std::to_string(Original.size()) + "], Slots = [" + slots + "] }";
}

// The index is that of the full list, as in the protected set; a null set protects nothing.
bool EmptyRunCompression::IsCompressible(const Line& line, int index, const std::set<int>* protectedLines) noexcept {
  return line.Size() == 0 && !(protectedLines && protectedLines->count(index));
}

std::optional<EmptyRunCompression::Compressed> EmptyRunCompression::Compress(const LineList& lines, int threshold,
                                                                             const std::set<int>* protectedLines) {
  const int n = static_cast<int>(lines.size());
  // A threshold of 2 or more leaves at least one kept line on each side of a gap, so two slots of
  // a list never share a position.
  if (threshold <= 1 || threshold >= n) return std::nullopt;
  // Most lists have no run long enough: they are told so without a copy.
  bool anyLongRun = false;
  for (int i = 0, run = 0; i < n && !anyLongRun; ++i) {
    // A protected or non-empty line resets the count, so a protected blank row splits a run in
    // two.
    run = IsCompressible(*lines[static_cast<std::size_t>(i)], i, protectedLines) ? run + 1 : 0;
    anyLongRun = run > threshold;
  }
  if (!anyLongRun) return std::nullopt;
  // Rounded down; the tail keeps the rest, so threshold 5 keeps 2 lines in front and 3 behind.
  const int head = threshold / 2;
  Compressed result;
  for (int i = 0; i < n;) {
    if (!IsCompressible(*lines[static_cast<std::size_t>(i)], i, protectedLines)) {
      result.Lines.push_back(lines[static_cast<std::size_t>(i)]);
      result.Original.push_back(i);
      ++i;
      continue;
    }
    int j = i;
    while (j < n && IsCompressible(*lines[static_cast<std::size_t>(j)], j, protectedLines)) ++j;
    auto keep = [&](int from, int to) {
      for (int k = from; k < to; ++k) {
        result.Lines.push_back(lines[static_cast<std::size_t>(k)]);
        result.Original.push_back(k);
      }
    };
    // With threshold 4, a run at 3..12 after three kept lines keeps 3, 4, 11 and 12; its slot has
    // Position 5, OriginalStart 5 and Count 6.
    if (j - i > threshold) {
      keep(i, i + head);
      result.Slots.push_back({static_cast<int>(result.Lines.size()), i + head, (j - i) - threshold});
      keep(j - (threshold - head), j);
    } else {
      keep(i, j);
    }
    i = j;
  }
  if (result.Slots.empty()) return std::nullopt;
  return result;
}

void EmptyRunCompression::EmitPaired(const Slot& a, const Slot& b, Pairing& out) {
  const int l = std::min(a.Count, b.Count);
  for (int k = 0; k < a.Count - l; ++k) out.push_back(Correspondence::OnlyA(a.OriginalStart + k));
  for (int t = 0; t < l; ++t)
    out.push_back(Correspondence::Matched(a.OriginalStart + a.Count - l + t, b.OriginalStart + t));
  for (int k = l; k < b.Count; ++k) out.push_back(Correspondence::OnlyB(b.OriginalStart + k));
}

// Relies on the entries carrying each side's kept lines in ascending order without gaps, since
// slots are found by counting the lines passed. A null side had nothing removed: it has no slots
// and its indexes are already full ones.
Pairing EmptyRunCompression::Reinsert(const Pairing& pairing, const Compressed* a, const Compressed* b) {
  static const std::vector<Slot> none;
  const std::vector<Slot>& slotsA = a ? a->Slots : none;
  const std::vector<Slot>& slotsB = b ? b->Slots : none;
  std::size_t nextA = 0, nextB = 0;
  int seenA = 0, seenB = 0;
  Pairing out;
  out.reserve(pairing.size());
  auto emitAlone = [&](const Slot& slot, bool sideA) {
    for (int k = 0; k < slot.Count; ++k)
      out.push_back(sideA ? Correspondence::OnlyA(slot.OriginalStart + k)
                          : Correspondence::OnlyB(slot.OriginalStart + k));
  };
  // Due slots go in before `entry` (null after the last entry).
  auto placeDue = [&](const Correspondence* entry) {
    // Counted in kept lines, the unit of Slot::Position, not in full-list indexes.
    const bool dueA = nextA < slotsA.size() && slotsA[nextA].Position == seenA;
    const bool dueB = nextB < slotsB.size() && slotsB[nextB].Position == seenB;
    if (dueA && dueB) {
      EmitPaired(slotsA[nextA++], slotsB[nextB++], out);
      return;
    }
    // A slot waits while the next entry has no line of its side: its count stands still, so it
    // stays due and may yet meet a slot of the other side.
    if (dueA && !(entry && entry->A < 0)) emitAlone(slotsA[nextA++], true);
    if (dueB && !(entry && entry->B < 0)) emitAlone(slotsB[nextB++], false);
  };
  for (const Correspondence& entry : pairing) {
    placeDue(&entry);
    const int fullA = entry.A < 0 ? -1 : a ? a->Original[static_cast<std::size_t>(entry.A)] : entry.A;
    const int fullB = entry.B < 0 ? -1 : b ? b->Original[static_cast<std::size_t>(entry.B)] : entry.B;
    out.push_back({fullA, fullB});
    // Advances only after the entry is written, so a slot at position p lands before kept line p.
    seenA += entry.A >= 0;
    seenB += entry.B >= 0;
  }
  placeDue(nullptr);
  return out;
}

bool EmptyRunCompression::IsEmptyStep(const Correspondence& entry, const LineList& fullA, const LineList& fullB,
                                      const std::set<int>* protectedA, const std::set<int>* protectedB) noexcept {
  if (entry.A >= 0 && !IsCompressible(*fullA[static_cast<std::size_t>(entry.A)], entry.A, protectedA)) return false;
  if (entry.B >= 0 && !IsCompressible(*fullB[static_cast<std::size_t>(entry.B)], entry.B, protectedB)) return false;
  return true;
}

// Entries with a non-empty or protected line pass unchanged and bound the stretches. Within a
// stretch only the first index and the number of lines per side survive, so each side's lines
// there must be consecutive.
Pairing EmptyRunCompression::NormalizeEmptyStretches(const Pairing& pairing, const LineList& fullA,
                                                     const LineList& fullB, const std::set<int>* protectedA,
                                                     const std::set<int>* protectedB) {
  Pairing out;
  out.reserve(pairing.size());
  for (std::size_t k = 0; k < pairing.size();) {
    if (!IsEmptyStep(pairing[k], fullA, fullB, protectedA, protectedB)) {
      out.push_back(pairing[k++]);
      continue;
    }
    int a = 0, b = 0, a0 = -1, b0 = -1;
    for (; k < pairing.size() && IsEmptyStep(pairing[k], fullA, fullB, protectedA, protectedB); ++k) {
      if (pairing[k].A >= 0) {
        if (a0 < 0 || pairing[k].A < a0) a0 = pairing[k].A;
        ++a;
      }
      if (pairing[k].B >= 0) {
        if (b0 < 0 || pairing[k].B < b0) b0 = pairing[k].B;
        ++b;
      }
    }
    // B7 alone, (4,8), A5 alone become (4,7), (5,8). A side without lines has count 0, so its
    // start of -1 is never used; EmitPaired ignores the position.
    EmitPaired({0, a0, a}, {0, b0, b}, out);
  }
  return out;
}

Pairing EmptyRunCompression::Expand(const Pairing& pairing, const Compressed* a, const Compressed* b,
                                    const LineList& fullA, const LineList& fullB, const std::set<int>* protectedA,
                                    const std::set<int>* protectedB) {
  // Reinsert has to run first, because the emptiness test looks lines up by full-list index.
  return NormalizeEmptyStretches(Reinsert(pairing, a, b), fullA, fullB, protectedA, protectedB);
}

}  // namespace Ruvex::Core::Comparison
