/*
 * Turns 0-based line indexes into range labels, with the caller's label function deciding how one
 * index reads.
 */
#include "Ruvex.Core/Model/LineRangeText.h"

namespace Ruvex::Core::Model {

std::vector<std::string> LineRangeText::Labels(const std::vector<int>& indexes, const Label& label) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < indexes.size()) {
    std::size_t j = i;
    // Widened so that adding 1 to the largest int cannot overflow. Only a step of exactly 1
    // extends a run; a repeated index starts a new one.
    while (j + 1 < indexes.size() && static_cast<long long>(indexes[j + 1]) == static_cast<long long>(indexes[j]) + 1)
      ++j;
    // With a label that shows index + 1, the indexes 3, 4, 5, 9 give "4-6" and "10".
    out.push_back(j == i ? label(indexes[i]) : label(indexes[i]) + "-" + label(indexes[j]));
    i = j + 1;
  }
  return out;
}

std::vector<std::string> LineRangeText::LabelsOfRuns(const Common::RunList<int>& indexes, const Label& label) {
  // A run of the list is a run of consecutive indexes.
  std::vector<std::string> out;
  out.reserve(indexes.Runs().size());
  for (std::size_t r = 0; r < indexes.Runs().size(); ++r) {
    const int first = indexes.Runs()[r].First;
    const std::size_t length = indexes.RunLength(r);
    out.push_back(length == 1 ? label(first) : label(first) + "-" + label(first + static_cast<int>(length) - 1));
  }
  return out;
}

// Names the place between index and the next line: 4 gives the labels of 4 and 5 around the bar, a
// negative index only "|" and the label of 0.
std::string LineRangeText::Gap(int index, const Label& label) {
  std::string out = index < 0 ? std::string() : label(index);  // appended: GCC 12 warns falsely otherwise
  out += '|';
  out += label(index < 0 ? 0 : index + 1);
  return out;
}

}  // namespace Ruvex::Core::Model
