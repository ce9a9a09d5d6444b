#pragma once
// The session record a front end leaves in a result folder after a comparison:
// the inputs, the options, what came out (summary, rows, snapshots) and which
// outputs were written, so that a later process can reopen the result, answer
// detail queries on it, or tell whether its outputs lie elsewhere.
//
// Immutable once handed on; a copy with changes is a new record. Lists compare
// by identity (shared_ptr), nested records by value. An absent list is a null
// pointer: only a record read from a damaged file has no Sheets or OutputPaths.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Ruvex.Core/Comparison/ComparisonOptions.h"
#include "Ruvex.Core/Matching/Correspondence.h"
#include "Ruvex.UseCase/DateTimeOffset.h"
#include "Ruvex.UseCase/Results/ComparisonRow.h"
#include "Ruvex.UseCase/Runners/ThreeWayPainted.h"
#include "Ruvex.UseCase/Sessions/ComparisonKind.h"
#include "Ruvex.UseCase/Sessions/ContainerSnapshot.h"
#include "Ruvex.UseCase/Sessions/PairLink.h"
#include "Ruvex.UseCase/Sessions/SheetSnapshot.h"
#include "Ruvex.UseCase/Sessions/TwoWayIds.h"

namespace Ruvex::UseCase {

template <class T>
using SharedRecordList = std::shared_ptr<const std::vector<T>>;

struct SessionRecord {
  // 100-nanosecond ticks of UTC: the precision the file keeps.
  using Ticks = DateTimeOffset::Ticks;
  using UtcTime = DateTimeOffset::UtcTime;

  static constexpr int CurrentFormatVersion = 2;
  // 0001-01-01T00:00:00Z: the time of a record that was never stamped.
  static UtcTime MinTime() noexcept;

  int FormatVersion = 0;
  std::optional<std::string> Id;  // "3kq9", or "3kq9-oa" / "3kq9-ob" for a sub-session
  std::optional<std::string> ParentId;
  std::optional<std::string> Origin;  // "gui", "cli", "git", "mcp"
  ComparisonKind Kind = ComparisonKind::Sheet;
  std::optional<Core::Comparison::ComparisonOptions> Options;
  std::optional<std::string> SrcA;
  std::optional<std::string> SrcB;
  std::optional<std::string> SheetA;
  std::optional<std::string> SheetB;
  std::optional<std::string> SrcO;
  std::optional<std::string> SheetO;
  SharedRecordList<PairLink> Pairing;
  std::optional<std::string> Summary;
  SharedRecordList<SheetSnapshot> Sheets = EmptyList<SheetSnapshot>();
  std::shared_ptr<const ContainerSnapshot> Container;
  SharedRecordList<ComparisonRow> Rows;
  std::optional<TwoWayIds> TwoWay;
  std::optional<ThreeWayPainted> Painted;
  SharedRecordList<std::string> OutputPaths = EmptyList<std::string>();
  std::optional<std::string> ReportPath;
  UtcTime SavedAtUtc = MinTime();
  std::optional<UtcTime> SrcAModifiedUtc;
  std::optional<UtcTime> SrcBModifiedUtc;
  std::optional<UtcTime> SrcOModifiedUtc;

  bool IsCurrentFormat() const noexcept { return FormatVersion == CurrentFormatVersion; }
  bool IsThreeWay() const noexcept { return Kind == ComparisonKind::Workbook3 || Kind == ComparisonKind::Sheet3; }
  bool IsThreeWayFolder() const noexcept { return Kind == ComparisonKind::Folder3 || Kind == ComparisonKind::Tree3; }
  // Holds everything a reader needs to reload it.
  bool IsComplete() const noexcept;

  // A copy marked with the current format version, the current time and the
  // last write times of the three sources, ready to be saved.
  SessionRecord Stamped() const;

  // Last write time of the file or folder at `path`; none for no path, nothing
  // there, or a time that cannot be read.
  static std::optional<UtcTime> LastWriteUtc(const std::optional<std::string>& path);

  // The stored pairing as pairing elements (a negative A is only-B, else a
  // negative B only-A); none without a stored pairing.
  std::optional<Core::Matching::Pairing> ToPairing() const;
  // Whether a source's last write time now differs from the stored one, A
  // then B then O. A source that is gone, or a time never stored, is no change.
  bool SourcesChanged() const;
  static bool Changed(const std::optional<std::string>& path, const std::optional<UtcTime>& stored);

  friend bool operator==(const SessionRecord& x, const SessionRecord& y);

 private:
  template <class T>
  static SharedRecordList<T> EmptyList() {
    return std::make_shared<const std::vector<T>>();
  }
};

}  // namespace Ruvex::UseCase
