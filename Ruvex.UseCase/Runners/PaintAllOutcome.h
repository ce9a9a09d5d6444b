#pragma once
// What the painting step of a run produced and left undone: the copies
// written, the elements and books that could not be painted, and the copies
// whose cell formats had to be reduced. Labels its items by side and turns
// them into diagnostics and log notices.

#include <string>
#include <utility>
#include <vector>

#include "Ruvex.Excel/Errors/BookReadDiagnostics.h"
#include "Ruvex.UseCase/RunLog/LogEntry.h"

namespace Ruvex::UseCase {

struct PaintAllOutcome {
  // (side letter, book path) pairs, e.g. ("A", path of A).
  using Sides = std::vector<std::pair<std::string, std::string>>;

  std::vector<Excel::DiagnosticItem> Unpainted;
  std::vector<std::string> OutputPaths;
  std::vector<Excel::UnpaintedBook> UnpaintedBooks;
  std::vector<Excel::DiagnosticItem> StylesReduced;

  // Each item with the side of the first book whose path is its own.
  static std::vector<Excel::DiagnosticItem> Sided(std::vector<Excel::DiagnosticItem> items, const Sides& sides);
  Excel::BookReadDiagnostics AddTo(const Excel::BookReadDiagnostics& diagnostics, const Sides& sides) const;
  // The painting notices, one line each.
  void Log(const LogSink& log, bool threeWay, const Sides& sides) const;

  friend bool operator==(const PaintAllOutcome&, const PaintAllOutcome&) = default;
};

}  // namespace Ruvex::UseCase
