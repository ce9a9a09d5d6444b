#pragma once
// How the detail tools split their text arguments and name the items of a
// kept comparison in their messages: pieces between separators (trimmed,
// empty ones dropped), an item by its A-side name else its B-side name, lists
// of names for "候補: ".

#include <string>
#include <string_view>
#include <vector>

#include "Ruvex.Core/Text/StrJoin.h"
#include "Ruvex.Core/Text/WhiteSpace.h"

namespace Ruvex::Mcp::Tools::DetailTexts {

// The pieces between the separators, each trimmed; empty ones dropped.
inline std::vector<std::string> Pieces(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (start <= text.size()) {
    const auto end = std::min(text.find(separator, start), text.size());
    const auto piece = Core::Text::Trim(text.substr(start, end - start));
    if (!piece.empty()) pieces.emplace_back(piece);
    start = end + 1;
  }
  return pieces;
}

// An item of a snapshot (sheet, file, folder) as messages name it.
template <class Item>
std::string NameOf(const Item& item) {
  return item.nameA ? *item.nameA : item.nameB.value_or("");
}

template <class Items>
std::string Names(const Items& items) {
  std::vector<std::string> names;
  for (const auto& item : items) names.push_back(NameOf(item));
  return Core::Text::StrJoin(names, ", ");
}

// The item carries the name on side A or side B.
template <class Item>
bool Named(const Item& item, const std::string& name) {
  return item.nameA == name || item.nameB == name;
}

// The files, then the subfolders, of a kept folder level.
template <class Container>
std::string Candidates(const Container& node) {
  std::string candidates = Names(node.files);
  const std::string folders = Names(node.subfolders);
  if (!folders.empty()) candidates += (candidates.empty() ? "" : ", ") + folders;
  return candidates;
}

}  // namespace Ruvex::Mcp::Tools::DetailTexts
