#pragma once
// The answer of get_details with scope "matched": the side-B partners of the
// rows and columns asked for.

#include <optional>
#include <string>
#include <vector>

namespace Ruvex::Mcp::Results {

// A requested line's label on side A and its partner's label on side B.
struct MatchedPair {
  std::string a = {};
  std::string b = {};

  friend bool operator==(const MatchedPair&, const MatchedPair&) = default;
};

struct MatchedAxis {
  std::vector<MatchedPair> resolved = {};   // in the order asked
  std::vector<std::string> unmatched = {};  // requested A labels without a partner, in the order asked

  friend bool operator==(const MatchedAxis&, const MatchedAxis&) = default;
};

struct MatchedResult {
  std::string comparisonId = {};
  std::optional<std::string> nameA = {};
  std::optional<std::string> nameB = {};
  std::optional<MatchedAxis> rows = {};     // absent when no rows were asked for
  std::optional<MatchedAxis> columns = {};  // absent when no columns were asked for
  std::optional<std::string> warning = {};

  friend bool operator==(const MatchedResult&, const MatchedResult&) = default;
};

}  // namespace Ruvex::Mcp::Results
