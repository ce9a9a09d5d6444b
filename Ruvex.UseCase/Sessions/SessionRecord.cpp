/*
 * Holds the session record's own rules: what must be present for a reload, how a copy is stamped
 * for saving, and how a later process notices that a source has changed. Stamped takes the
 * sources' write times through LastWriteUtc, and Changed asks the same function again later, so
 * both times are cut to the same ticks and can be compared exactly. No method here alters the
 * record it is called on.
 */
#include "Ruvex.UseCase/Sessions/SessionRecord.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

namespace Ruvex::UseCase {

namespace {

using namespace std::chrono;

// Two absent snapshots are equal, one absent is not. The pointer test comes first, so a shared
// snapshot is not walked in depth.
bool SameContainer(const std::shared_ptr<const ContainerSnapshot>& x,
                   const std::shared_ptr<const ContainerSnapshot>& y) {
  return x == y || (x && y && *x == *y);
}

// A stamp 123456789 ns past the second becomes 1234567 ticks of 100 ns; rounding would give
// 1234568.
SessionRecord::UtcTime TimeOf(const struct timespec& stamp) {
  const auto since = seconds(stamp.tv_sec) + nanoseconds(stamp.tv_nsec);
  // Floor, not round: a time read again must compare equal to the stored one.
  return SessionRecord::UtcTime(floor<SessionRecord::Ticks>(since));
}

}  // namespace

SessionRecord::UtcTime SessionRecord::MinTime() noexcept {
  return UtcTime(sys_days(year(1) / January / 1).time_since_epoch());
}

bool SessionRecord::IsComplete() const noexcept {
  if (!Id || !Options || !Sheets || !OutputPaths || !SrcA || !SrcB) return false;
  // A Sheet3 record meets all the tests that follow: SrcO, then SheetA and SheetB, then SheetO.
  const bool threeWay = IsThreeWay() || IsThreeWayFolder();
  if (threeWay && !SrcO) return false;
  if ((Kind == ComparisonKind::Sheet || Kind == ComparisonKind::Sheet3) && (!SheetA || !SheetB)) return false;
  if (Kind == ComparisonKind::Sheet3 && !SheetO) return false;
  return true;
}

SessionRecord SessionRecord::Stamped() const {
  SessionRecord stamped = *this;
  stamped.FormatVersion = CurrentFormatVersion;
  // The clock may run finer than the record's ticks, so the time is cut to what the file can hold.
  stamped.SavedAtUtc = time_point_cast<Ticks>(system_clock::now());
  stamped.SrcAModifiedUtc = LastWriteUtc(SrcA);
  stamped.SrcBModifiedUtc = LastWriteUtc(SrcB);
  stamped.SrcOModifiedUtc = LastWriteUtc(SrcO);
  return stamped;
}

std::optional<SessionRecord::UtcTime> SessionRecord::LastWriteUtc(const std::optional<std::string>& path) {
  if (!path || path->empty()) return std::nullopt;
  struct stat st {};
  if (::stat(path->c_str(), &st) != 0) return std::nullopt;
  // Pipes, sockets and devices yield no time, so Changed answers false for them.
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return std::nullopt;
  return TimeOf(st.st_mtim);
}

std::optional<Core::Matching::Pairing> SessionRecord::ToPairing() const {
  using Core::Matching::Correspondence;
  if (!Pairing) return std::nullopt;
  Core::Matching::Pairing pairing;
  pairing.reserve(Pairing->size());
  // Built directly: a link with both sides negative stays an only-B element of -1.
  for (const PairLink& link : *Pairing) {
    // Any negative index is brought to -1: a link {-5, 4} becomes {-1, 4}.
    if (link.A < 0)
      pairing.push_back(Correspondence{-1, link.B});
    else if (link.B < 0)
      pairing.push_back(Correspondence{link.A, -1});
    else
      pairing.push_back(Correspondence{link.A, link.B});
  }
  return pairing;
}

bool SessionRecord::SourcesChanged() const {
  return Changed(SrcA, SrcAModifiedUtc) || Changed(SrcB, SrcBModifiedUtc) || Changed(SrcO, SrcOModifiedUtc);
}

bool SessionRecord::Changed(const std::optional<std::string>& path, const std::optional<UtcTime>& stored) {
  if (!stored) return false;
  const auto now = LastWriteUtc(path);
  // Tests for a different time, not a later one: a source replaced by an older copy counts as
  // changed too.
  return now && *now != *stored;
}

bool operator==(const SessionRecord& x, const SessionRecord& y) {
  // The lists are compared as pointers, so equal contents held in two separate lists make the
  // records differ; only the container is looked into.
  return x.FormatVersion == y.FormatVersion && x.Id == y.Id && x.ParentId == y.ParentId && x.Origin == y.Origin &&
         x.Kind == y.Kind && x.Options == y.Options && x.SrcA == y.SrcA && x.SrcB == y.SrcB && x.SheetA == y.SheetA &&
         x.SheetB == y.SheetB && x.SrcO == y.SrcO && x.SheetO == y.SheetO && x.Pairing == y.Pairing &&
         x.Summary == y.Summary && x.Sheets == y.Sheets && SameContainer(x.Container, y.Container) &&
         x.Rows == y.Rows && x.TwoWay == y.TwoWay && x.Painted == y.Painted && x.OutputPaths == y.OutputPaths &&
         x.ReportPath == y.ReportPath && x.SavedAtUtc == y.SavedAtUtc && x.SrcAModifiedUtc == y.SrcAModifiedUtc &&
         x.SrcBModifiedUtc == y.SrcBModifiedUtc && x.SrcOModifiedUtc == y.SrcOModifiedUtc;
}

}  // namespace Ruvex::UseCase
