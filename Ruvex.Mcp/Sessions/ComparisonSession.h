#pragma once
// The server's in-memory record of one comparison, kept between tool calls:
// what was compared and how, what came out (the live result while the run's
// process holds it, the rows, the snapshots, the outputs), and the stamps that
// tell later calls whether the sources changed after the comparison.
//
// A tool fills a new session on its own thread, then hands it to the store;
// from then on its plain members are only read. The parts that are made on
// first use (rows, snapshots) and the live result sit behind the session's
// own lock, so concurrent calls on one session build them once and never race.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Ruvex.Core/Comparison/ComparisonOptions.h"
#include "Ruvex.Core/Matching/Correspondence.h"
#include "Ruvex.Excel/Errors/BookReadDiagnostics.h"
#include "Ruvex.UseCase/Results/ComparisonRow.h"
#include "Ruvex.UseCase/Runners/SourceStamp.h"
#include "Ruvex.UseCase/Runners/ThreeWayPainted.h"
#include "Ruvex.UseCase/Sessions/ComparisonKind.h"
#include "Ruvex.UseCase/Sessions/ComparisonRows.h"
#include "Ruvex.UseCase/Sessions/ContainerSnapshot.h"
#include "Ruvex.UseCase/Sessions/SessionRecord.h"
#include "Ruvex.UseCase/Sessions/SheetSnapshot.h"
#include "Ruvex.UseCase/Sessions/TwoWayIds.h"

namespace Ruvex::Mcp::Sessions {

class ComparisonSession {
 public:
  using UtcTime = UseCase::SessionRecord::UtcTime;
  using LiveComparison = UseCase::Sessions::ComparisonRows::Comparison;
  using Rows = std::shared_ptr<const std::vector<UseCase::ComparisonRow>>;
  using Snapshots = std::shared_ptr<const std::vector<UseCase::SheetSnapshot>>;
  using Container = std::shared_ptr<const UseCase::ContainerSnapshot>;
  using RowFacts = std::shared_ptr<const std::vector<std::uint8_t>>;
  using SheetPair = std::pair<std::string, std::string>;

  // A new session under a freshly drawn comparison ID.
  ComparisonSession();
  // A new session under the given ID (SessionStore::NewId for a new comparison).
  explicit ComparisonSession(std::string id);
  ComparisonSession(const ComparisonSession&) = delete;
  ComparisonSession& operator=(const ComparisonSession&) = delete;

  std::string Id;
  std::optional<std::string> ParentId;
  std::string ResultDir;  // empty when not known (loaded or derived sessions)
  UseCase::ComparisonKind Kind = UseCase::ComparisonKind::Sheet;
  std::optional<Core::Comparison::ComparisonOptions> Options;
  std::optional<std::string> SrcA;
  std::optional<std::string> SrcB;
  std::optional<std::string> SheetA;
  std::optional<std::string> SheetB;
  std::optional<std::string> SrcO;
  std::optional<std::string> SheetO;
  std::optional<UseCase::TwoWayIds> TwoWay;
  std::optional<UseCase::ThreeWayPainted> Painted;
  std::vector<std::string> OutputPaths;
  std::optional<std::string> ReportPath;
  Excel::BookReadDiagnostics ReadDiagnostics = Excel::BookReadDiagnostics::Empty();
  std::vector<SheetPair> LowMemoryPairs;  // (sheet A, sheet B) aligned in low-memory mode
  std::optional<Core::Matching::Pairing> Pairing;
  // Set by RefreshSourceStamps (or, for a loaded session, from its record).
  UseCase::SourceStamp StampA = UseCase::SourceStamp::Missing();
  UseCase::SourceStamp StampB = UseCase::SourceStamp::Missing();
  UseCase::SourceStamp StampO = UseCase::SourceStamp::Missing();
  std::optional<UtcTime> ComparedAtUtc;
  std::optional<std::set<std::string>> FilesAtCompare;  // folder kinds only; none when unknown

  // Takes what every run gives back besides its comparison out of the run's
  // result: the copies, the report and the read notices.
  template <typename RunResult>
  void TakeOutputs(RunResult& result) {
    OutputPaths = std::move(result.OutputPaths);
    ReportPath = std::move(result.ReportPath);
    ReadDiagnostics = std::move(result.ReadDiagnostics);
  }

  bool IsThreeWay() const noexcept;
  bool IsThreeWayFolder() const noexcept;
  bool IsFolderKind() const noexcept;
  bool Recursive() const noexcept;

  // Loaded from a record whose sources had already changed; cleared by a save.
  bool SourcesChangedWhenLoaded() const noexcept { return sourcesChangedWhenLoaded_.load(); }
  void SetSourcesChangedWhenLoaded(bool changed) noexcept { sourcesChangedWhenLoaded_.store(changed); }

  // --- the guarded parts
  LiveComparison Comparison() const;
  bool HasComparison() const;
  void SetComparison(LiveComparison comparison);
  // Lets the live result go once what is read later (rows, snapshots) is kept.
  void DropComparison();

  Rows CachedRows() const;
  void SetRows(Rows rows);
  // The rows, made by `build` on the first call (under the lock: callers wait).
  Rows RowsOnce(const std::function<std::vector<UseCase::ComparisonRow>(const LiveComparison&)>& build);

  // A byte of facts per row of `rows`, made by `build` once for those very rows.
  RowFacts FactsOnce(const Rows& rows,
                     const std::function<std::vector<std::uint8_t>(const std::vector<UseCase::ComparisonRow>&)>& build);

  Snapshots CachedSheets() const;
  void SetSheets(Snapshots sheets);
  Snapshots SheetsOnce(const std::function<std::vector<UseCase::SheetSnapshot>(const LiveComparison&)>& build);

  Container CachedContainer() const;
  void SetContainer(Container container);
  Container ContainerOnce(const std::function<UseCase::ContainerSnapshot(const LiveComparison&)>& build);

  // --- sources
  // Stamps SrcA, SrcB, SrcO, the compared-at time and, for folder kinds, the
  // workbook files under the source folders.
  void RefreshSourceStamps();
  // The workbook files now under the existing source folders (all depths when
  // Recursive); none when listing fails.
  std::optional<std::set<std::string>> FolderFiles() const;
  bool SourcesChangedSinceCompare() const;
  bool FileChangedSinceCompare(const std::string& path) const;
  bool FileChanged(const std::optional<std::string>& path, const UseCase::SourceStamp& stamp) const;
  bool FolderChanged(const std::optional<std::string>& folder) const;
  // False without a compared-at time or when the file does not exist.
  bool NewerThanCompare(const std::function<std::optional<UtcTime>()>& lastWriteUtc, bool exists) const;
  // UserSideException naming the first source that is gone: O, then A, then B.
  void RequireSources() const;
  void RequireSource(const std::string& path, bool folder) const;

 private:
  mutable std::mutex lazy_;
  LiveComparison comparison_;
  Rows rows_;
  Rows factsFor_;
  RowFacts facts_;
  Snapshots sheets_;
  Container container_;
  std::atomic<bool> sourcesChangedWhenLoaded_{false};
};

}  // namespace Ruvex::Mcp::Sessions
