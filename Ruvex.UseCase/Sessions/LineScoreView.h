#pragma once
// The match score of one matched row or column pair, by labels: positions that
// agree and positions that differ along the line.

#include <string>

namespace Ruvex::UseCase {

struct LineScoreView {
  std::string a;
  std::string b;
  int agree = 0;
  int diff = 0;

  friend bool operator==(const LineScoreView&, const LineScoreView&) = default;
};

}  // namespace Ruvex::UseCase
