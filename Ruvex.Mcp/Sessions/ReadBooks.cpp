#include "Ruvex.Mcp/Sessions/ReadBooks.h"

#include <algorithm>
#include <filesystem>

namespace Ruvex::Mcp::Sessions {

namespace {

std::string Joined(const std::string& root, const std::string& name) {
  return (std::filesystem::path(root) / name).string();
}

void AddPairs(const Core::Comparison::SharedList<Core::Comparison::BookPairComparison>& pairs, const std::string& rootA,
              const std::string& rootB, std::vector<std::string>& paths) {
  for (const auto& pair : pairs) {
    if (!pair.NameA || !pair.NameB || !pair.Comparison) continue;
    paths.push_back(Joined(rootA, *pair.NameA));
    paths.push_back(Joined(rootB, *pair.NameB));
  }
}

}  // namespace

std::vector<std::string> ReadBooks::Pairs(
    const Core::Comparison::SharedList<Core::Comparison::BookPairComparison>& pairs, const std::string& rootA,
    const std::string& rootB) {
  std::vector<std::string> paths;
  AddPairs(pairs, rootA, rootB, paths);
  return paths;
}

std::vector<std::string> ReadBooks::Of(const Core::Comparison::TreeComparison& tree, const std::string& rootA,
                                       const std::string& rootB) {
  std::vector<std::string> paths;
  Collect(tree, rootA, rootB, paths);
  return paths;
}

void ReadBooks::Collect(const Core::Comparison::TreeComparison& tree, const std::string& rootA,
                        const std::string& rootB, std::vector<std::string>& paths) {
  AddPairs(tree.BookPairs, rootA, rootB, paths);
  for (const auto& dir : tree.DirPairs) {
    if (!dir.NameA || !dir.NameB || !dir.Comparison) continue;
    Collect(*dir.Comparison, Joined(rootA, *dir.NameA), Joined(rootB, *dir.NameB), paths);
  }
}

namespace {

using OptPath = std::optional<std::string>;

bool Lists(const Core::Comparison::SideLetters& letters, char side) {
  return letters && std::find(letters->begin(), letters->end(), side) != letters->end();
}

OptPath Below(const OptPath& root, const OptPath& name) {
  if (!root || !name) return std::nullopt;
  return Joined(*root, *name);
}

void CollectThreeWay(const Core::Comparison::ThreeWay::ThreeWayTreeComparison& tree, const OptPath& rootO,
                     const OptPath& rootA, const OptPath& rootB, std::vector<std::string>& paths) {
  for (const auto& file : tree.Files) {
    if (!file.Contents) continue;
    const std::pair<char, OptPath> sides[] = {
        {'O', Below(rootO, file.NameO)}, {'A', Below(rootA, file.NameA)}, {'B', Below(rootB, file.NameB)}};
    for (const auto& [side, path] : sides)
      if (path && !Lists(file.UnreadSides, side) && !Lists(file.VirtualSides, side)) paths.push_back(*path);
  }
  for (const auto& dir : tree.Dirs)
    if (dir.Contents)
      CollectThreeWay(*dir.Contents, Below(rootO, dir.NameO), Below(rootA, dir.NameA), Below(rootB, dir.NameB), paths);
}

}  // namespace

std::vector<std::string> ReadBooks::Of(const Core::Comparison::ThreeWay::ThreeWayTreeComparison& tree,
                                       const std::optional<std::string>& rootO, const std::optional<std::string>& rootA,
                                       const std::optional<std::string>& rootB) {
  std::vector<std::string> paths;
  CollectThreeWay(tree, rootO, rootA, rootB, paths);
  return paths;
}

}  // namespace Ruvex::Mcp::Sessions
