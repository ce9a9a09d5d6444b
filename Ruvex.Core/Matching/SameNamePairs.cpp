/*
 * Runs the same greedy pass twice, under a strict and then a looser comparison; partnerOfA and
 * usedB carry the first pass's pairs into the second.
 */
#include "Ruvex.Core/Matching/SameNamePairs.h"

#include <map>
#include <string_view>

#include "Ruvex.Core/Text/CaseFolding.h"

namespace Ruvex::Core::Matching {

namespace {

// One pass under the comparison `Less`: every unpaired A name takes the first
// unused B index of an equal name.
template <class Less>
void Pass(std::span<const std::string> namesA, std::span<const std::string> namesB, std::vector<int>& partnerOfA,
          std::vector<bool>& usedB) {
  // B indexes of one name in ascending order; next is the first not yet handed out.
  struct Group {
    std::vector<int> indexes;
    std::size_t next = 0;
  };
  // The keys are views into the strings of namesB, not copies.
  std::map<std::string_view, Group, Less> groups;
  for (std::size_t j = 0; j < namesB.size(); ++j)
    if (!usedB[j]) groups[namesB[j]].indexes.push_back(static_cast<int>(j));
  for (std::size_t i = 0; i < namesA.size(); ++i) {
    if (partnerOfA[i] != -1) continue;
    const auto it = groups.find(namesA[i]);
    if (it == groups.end() || it->second.next == it->second.indexes.size()) continue;
    const int b = it->second.indexes[it->second.next++];
    partnerOfA[i] = b;
    usedB[b] = true;
  }
}

}  // namespace

std::vector<int> SameNamePairs::Match(std::span<const std::string> namesA, std::span<const std::string> namesB) {
  std::vector<int> partnerOfA(namesA.size(), -1);
  std::vector<bool> usedB(namesB.size());
  // Exact matches must go first: for A "data", "Data" and B "Data", the reverse order would give
  // the B name to "data".
  Pass<std::less<>>(namesA, namesB, partnerOfA, usedB);
  Pass<Text::OrdinalIgnoreCaseLess>(namesA, namesB, partnerOfA, usedB);
  return partnerOfA;
}

}  // namespace Ruvex::Core::Matching
