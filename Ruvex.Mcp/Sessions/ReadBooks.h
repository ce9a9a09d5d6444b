#pragma once
// The workbook files that a folder or tree comparison actually read, so that
// only their passwords are remembered: the two files of every pair that was
// compared; one-sided files and pairs that failed to read give nothing.

#include <optional>
#include <string>
#include <vector>

#include "Ruvex.Core/Comparison/Books/FolderComparison.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayTreeComparison.h"

namespace Ruvex::Mcp::Sessions {

class ReadBooks {
 public:
  // The A path then the B path of each compared pair, in list order.
  static std::vector<std::string> Pairs(const Core::Comparison::SharedList<Core::Comparison::BookPairComparison>& pairs,
                                        const std::string& rootA, const std::string& rootB);
  // The pairs of the level, then of each compared subfolder pair, depth first.
  static std::vector<std::string> Of(const Core::Comparison::TreeComparison& tree, const std::string& rootA,
                                     const std::string& rootB);
  // Of each compared file triple, in file order, the sides O, A, B that have
  // a root and a name and were neither unread nor virtual; then of each
  // compared subfolder triple, depth first.
  static std::vector<std::string> Of(const Core::Comparison::ThreeWay::ThreeWayTreeComparison& tree,
                                     const std::optional<std::string>& rootO, const std::optional<std::string>& rootA,
                                     const std::optional<std::string>& rootB);

 private:
  static void Collect(const Core::Comparison::TreeComparison& tree, const std::string& rootA, const std::string& rootB,
                      std::vector<std::string>& paths);
};

}  // namespace Ruvex::Mcp::Sessions
