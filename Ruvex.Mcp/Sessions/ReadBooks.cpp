#include "Ruvex.Mcp/Sessions/ReadBooks.h"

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

}  // namespace Ruvex::Mcp::Sessions
