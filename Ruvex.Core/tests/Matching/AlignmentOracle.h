/*
 * A Problem is built by one of the two generators and completed by Finish, which folds the match
 * rules into matchCost; Floors, Score and both oracles read costs from that table. LinearMatcher
 * and TableMatcher instead hand the raw differences and the rules to the matchers as callbacks, so
 * the rules are applied there independently. Scores have four keys, cost, matches, exact matches
 * and position, which add up step by step along a path. The matchers' callbacks refer to the
 * Problem, so it must outlive them.
 */
#pragma once
// Random alignment problems over integer costs and two independent oracles:
// exhaustive enumeration of every path (tiny lists) and the plain full-table
// dynamic program (larger lists). Items are their own indexes.

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "Ruvex.Core/Matching/AlignmentRules.h"
#include "Ruvex.Core/Matching/Correspondence.h"
#include "Ruvex.Core/Matching/MinimumEditDistanceMatcher.h"
#include "Ruvex.Core/Matching/OutOfBandFloors.h"
#include "Ruvex.Core/Matching/TableEditDistanceMatcher.h"

namespace AlignmentOracle {

using namespace Ruvex::Core::Matching;
// Marks a pair that must not be matched. Adding it to a path's cost makes the whole path infinite,
// which is how the oracles rule the pair out.
constexpr double Infinity = std::numeric_limits<double>::infinity();

// The gaps are the costs of leaving an item unpaired, and diff is the cost of a pair before any
// rule. After a change to diff, the gaps or the flags, Finish has to run again, or matchCost is
// stale.
struct Problem {
  int n = 0, m = 0;
  std::vector<double> gapA, gapB;
  std::vector<std::vector<double>> diff;
  std::vector<std::vector<char>> forbidden, gainlessAllowed;
  std::vector<std::vector<double>> matchCost;  // under both rules, filled by Finish
  std::vector<int> a, b;                       // the items: 0..n-1 and 0..m-1

  double MatchCost(int i, int j) const { return matchCost[i][j]; }
};

// A forbidden pair becomes infinite even if gainlessAllowed is set, as that flag lifts only the
// no-gain rule. The rule still sees the raw difference, since each cell is visited once.
inline void Finish(Problem& p) {
  p.matchCost = p.diff;
  for (int i = 0; i < p.n; ++i)
    for (int j = 0; j < p.m; ++j) {
      double& cost = p.matchCost[i][j];
      if (p.forbidden[i][j])
        cost = Infinity;
      else if (AlignmentRules::NoGainFromMatch(cost, p.gapA[i], p.gapB[j]) && !p.gainlessAllowed[i][j])
        cost = Infinity;
    }
  // Each item equals its index, so callbacks that receive items can look straight into the tables.
  p.a.resize(static_cast<std::size_t>(p.n));
  p.b.resize(static_cast<std::size_t>(p.m));
  for (int i = 0; i < p.n; ++i) p.a[static_cast<std::size_t>(i)] = i;
  for (int j = 0; j < p.m; ++j) p.b[static_cast<std::size_t>(j)] = j;
}

// Fully random costs from a small range (many ties), with forbidden and
// gainless pairs.
inline Problem RandomProblem(std::mt19937& random, int n, int m, int costRange) {
  Problem p;
  p.n = n, p.m = m;
  // costRange must be positive because it is a divisor. Zero gaps can occur.
  for (int i = 0; i < n; ++i) p.gapA.push_back(static_cast<double>(random() % costRange));
  for (int j = 0; j < m; ++j) p.gapB.push_back(static_cast<double>(random() % costRange));
  p.diff.assign(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(m)));
  p.forbidden.assign(static_cast<std::size_t>(n), std::vector<char>(static_cast<std::size_t>(m)));
  p.gainlessAllowed = p.forbidden;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j) {
      // Drawn from twice the gap range: with costRange 3 gaps reach 2 and differences 5, so some
      // matches cost more than both gaps together, at most 4.
      p.diff[i][j] = static_cast<double>(random() % (2 * costRange));
      p.forbidden[i][j] = random() % 10 == 0;
      p.gainlessAllowed[i][j] = random() % 3 == 0;
    }
  Finish(p);
  return p;
}

// Lines of values: B is A with blocks inserted, deleted and changed, so the
// best path wanders off the diagonal by `shift` and more.
inline Problem EditedProblem(std::mt19937& random, int n, int shift, int values) {
  struct Item {
    int value, weight;
  };
  std::vector<Item> a, b;
  for (int i = 0; i < n; ++i) a.push_back({static_cast<int>(random() % values), 1 + static_cast<int>(random() % 6)});
  b = a;
  const int edits = 1 + static_cast<int>(random() % 4);
  for (int e = 0; e < edits; ++e) {
    // The position may equal the size, which appends on insertion and leaves nothing to erase or
    // change.
    const int at = static_cast<int>(random() % (b.size() + 1));
    // The maximum keeps the divisor at 1 or more when shift is zero.
    const int length = 1 + static_cast<int>(random() % std::max(1, shift));
    switch (random() % 3) {
      case 0:
        // begin() is taken anew for each item because an insertion can invalidate earlier
        // iterators.
        for (int k = 0; k < length; ++k)
          b.insert(b.begin() + at, {static_cast<int>(random() % values), 1 + static_cast<int>(random() % 6)});
        break;
      case 1:
        b.erase(b.begin() + at, b.begin() + std::min<int>(at + length, static_cast<int>(b.size())));
        break;
      default:
        // Changes about half the values in the block and leaves the weights alone, so gap costs
        // stay as they were.
        for (int k = at; k < std::min<int>(at + length, static_cast<int>(b.size())); ++k)
          if (random() % 2) b[static_cast<std::size_t>(k)].value = static_cast<int>(random() % values);
    }
  }
  Problem p;
  p.n = static_cast<int>(a.size()), p.m = static_cast<int>(b.size());
  for (const auto& x : a) p.gapA.push_back(x.weight);
  for (const auto& y : b) p.gapB.push_back(y.weight);
  p.diff.assign(a.size(), std::vector<double>(b.size()));
  p.forbidden.assign(a.size(), std::vector<char>(b.size()));
  p.gainlessAllowed = p.forbidden;
  for (int i = 0; i < p.n; ++i)
    for (int j = 0; j < p.m; ++j) {
      const auto& x = a[static_cast<std::size_t>(i)];
      const auto& y = b[static_cast<std::size_t>(j)];
      // Weights 5 and 2 cost 3 when the values agree. Otherwise they cost 7, equal to both gaps,
      // or 6 when the sum of the values is odd, just below them.
      p.diff[i][j] = x.value == y.value ? std::abs(x.weight - y.weight) : x.weight + y.weight - (x.value + y.value) % 2;
      // Depends on the indexes alone, so it uses up no random numbers. The pair (0, 0) is always
      // forbidden.
      p.forbidden[i][j] = (i * 7 + j * 13) % 97 == 0;
      p.gainlessAllowed[i][j] = (i + 3 * j) % 5 == 0;
    }
  Finish(p);
  return p;
}

// Valid floors: half the cheapest outside match, never more than the gap.
inline OutOfBandFloors Floors(const Problem& p, int kLo, int kHi) {
  // Up covers pairs above the band, where j - i exceeds kHi, and down those below kLo. Starting
  // from the gaps caps each floor and covers items without a finite match outside.
  std::vector<double> rhoUp(p.gapA), sigmaUp(p.gapB), rhoDown(p.gapA), sigmaDown(p.gapB);
  for (int i = 0; i < p.n; ++i)
    for (int j = 0; j < p.m; ++j) {
      // Halving lets the two floors of a pair add up to no more than its cost: a match of 6 allows
      // at most 3 for each item.
      const double half = p.MatchCost(i, j) / 2;
      if (j - i > kHi) {
        rhoUp[i] = std::min(rhoUp[i], half);
        sigmaUp[j] = std::min(sigmaUp[j], half);
      } else if (j - i < kLo) {
        rhoDown[i] = std::min(rhoDown[i], half);
        sigmaDown[j] = std::min(sigmaDown[j], half);
      }
    }
  auto share = [](std::vector<double> v) { return std::make_shared<const std::vector<double>>(std::move(v)); };
  return {share(rhoUp), share(sigmaUp), share(rhoDown), share(sigmaDown)};
}

// Recomputes a path's score independently of whoever found it. The steps must be in path order,
// because an OnlyB step takes its position from the A items consumed so far: with n = 3, a match
// of item 0 adds 5 and a following OnlyB adds 4.
inline AlignmentScore Score(const Problem& p, const Pairing& path) {
  AlignmentScore s;
  int consumedA = 0;
  for (const auto& c : path) {
    if (c.IsMatched()) {
      const double cost = p.MatchCost(c.A, c.B);
      s = s + AlignmentScore{cost, 1, cost == 0 ? 1 : 0, 2LL * (p.n - c.A) - 1};
      consumedA = c.A + 1;
    } else if (c.IsOnlyA()) {
      s.Cost += p.gapA[c.A];
      consumedA = c.A + 1;
    } else {
      s.Cost += p.gapB[c.B];
      s.Position += 2LL * (p.n - consumedA);
    }
  }
  return s;
}

// The score starts as unreachable so that the first complete path can replace it. If ties is 0,
// the path is the only one with the best score, and a matcher's path can be compared with it
// directly.
struct Best {
  AlignmentScore score = AlignmentScore::Unreachable();
  Pairing path;
  int ties = 0;  // other paths equal in all four keys
};

// Every path from (0, 0) to (n, m).
inline Best Exhaustive(const Problem& p) {
  Best best;
  Pairing path;
  // Tries match, OnlyA and OnlyB at each point. All calls share one path, so each push needs its
  // pop, while the score is passed by value and needs no undoing. The number of paths grows fast,
  // 63 already for 3 by 3 items.
  std::function<void(int, int, AlignmentScore)> walk = [&](int i, int j, AlignmentScore s) {
    if (s.Cost == Infinity) return;
    if (i == p.n && j == p.m) {
      if (AlignmentRules::Better(s, best.score)) {
        // Ties counted so far belonged to the worse score and are dropped with it.
        best.score = s, best.path = path, best.ties = 0;
      } else if (s == best.score) {
        ++best.ties;
      }
      return;
    }
    if (i < p.n && j < p.m) {
      const double cost = p.MatchCost(i, j);
      path.push_back(Correspondence::Matched(i, j));
      walk(i + 1, j + 1, s + AlignmentScore{cost, 1, cost == 0 ? 1 : 0, 2LL * (p.n - i) - 1});
      path.pop_back();
    }
    if (i < p.n) {
      path.push_back(Correspondence::OnlyA(i));
      walk(i + 1, j, s + AlignmentScore{p.gapA[i], 0, 0, 0});
      path.pop_back();
    }
    if (j < p.m) {
      path.push_back(Correspondence::OnlyB(j));
      walk(i, j + 1, s + AlignmentScore{p.gapB[j], 0, 0, 2LL * (p.n - i)});
      path.pop_back();
    }
  };
  walk(0, 0, AlignmentScore{});
  return best;
}

// The full-table recurrence, written out plainly, and its trace-back.
inline Pairing ReferenceTable(const Problem& p) {
  const int n = p.n, m = p.m;
  // s[i][j] is the best score for the first i items of A and j of B; code records its last step: 0
  // for a match, 1 for OnlyA, 2 for OnlyB.
  std::vector<std::vector<AlignmentScore>> s(n + 1, std::vector<AlignmentScore>(m + 1));
  std::vector<std::vector<int>> code(n + 1, std::vector<int>(m + 1, 0));
  for (int j = 1; j <= m; ++j) s[0][j] = s[0][j - 1] + AlignmentScore{p.gapB[j - 1], 0, 0, 2LL * n}, code[0][j] = 2;
  for (int i = 1; i <= n; ++i) {
    s[i][0] = s[i - 1][0] + AlignmentScore{p.gapA[i - 1], 0, 0, 0}, code[i][0] = 1;
    for (int j = 1; j <= m; ++j) {
      const double cost = p.MatchCost(i - 1, j - 1);
      // Row i consumes item i - 1, hence the added 1: with n = 3, row 1 gives position 5, the same
      // as Exhaustive gives for item 0.
      AlignmentScore best = s[i - 1][j - 1] + AlignmentScore{cost, 1, cost == 0 ? 1 : 0, 2LL * (n - i + 1) - 1};
      int c = 0;
      const AlignmentScore up = s[i - 1][j] + AlignmentScore{p.gapA[i - 1], 0, 0, 0};
      // A match is the starting choice, and OnlyA and then OnlyB replace it only when Better says
      // so, which fixes the choice among equal scores.
      if (AlignmentRules::Better(up, best)) best = up, c = 1;
      const AlignmentScore left = s[i][j - 1] + AlignmentScore{p.gapB[j - 1], 0, 0, 2LL * (n - i)};
      if (AlignmentRules::Better(left, best)) best = left, c = 2;
      s[i][j] = best, code[i][j] = c;
    }
  }
  Pairing path;
  // Walks from the far corner to the origin. The borders force the step there, so no index drops
  // below zero; the steps come out last first and are reversed on return.
  for (int i = n, j = m; i > 0 || j > 0;) {
    if (i == 0 || (j > 0 && code[i][j] == 2))
      path.push_back(Correspondence::OnlyB(--j));
    else if (j == 0 || code[i][j] == 1)
      path.push_back(Correspondence::OnlyA(--i));
    else
      path.push_back(Correspondence::Matched(--i, --j));
  }
  return Pairing(path.rbegin(), path.rend());
}

// Works for both matcher types because each has these two members. Forbidden receives indexes and
// AllowGainlessMatch receives items, which are the same numbers here.
inline void Configure(const Problem& p, auto& matcher) {
  matcher.Forbidden = [&p](int i, int j) { return p.forbidden[i][j] != 0; };
  matcher.AllowGainlessMatch = [&p](const int& i, const int& j) { return p.gainlessAllowed[i][j] != 0; };
}

// Passes diff rather than matchCost, so the matcher has to apply the forbidden and no-gain rules
// itself and a mistake there shows up against the oracles.
inline MinimumEditDistanceMatcher<int> LinearMatcher(const Problem& p) {
  MinimumEditDistanceMatcher<int> matcher([&p](const int& i) { return p.gapA[i]; },
                                          [&p](const int& j) { return p.gapB[j]; },
                                          [&p](const int& i, const int& j) { return p.diff[i][j]; });
  Configure(p, matcher);
  return matcher;
}

// Takes the same inputs as LinearMatcher, so on one Problem the results of both can be compared
// with each other as well as with an oracle.
inline TableEditDistanceMatcher<int> TableMatcher(const Problem& p) {
  TableEditDistanceMatcher<int> matcher([&p](const int& i) { return p.gapA[i]; },
                                        [&p](const int& j) { return p.gapB[j]; },
                                        [&p](const int& i, const int& j) { return p.diff[i][j]; });
  Configure(p, matcher);
  return matcher;
}

}  // namespace AlignmentOracle
