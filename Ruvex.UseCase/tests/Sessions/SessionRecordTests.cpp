#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "Ruvex.UseCase/Sessions/SessionRecord.h"
#include "Ruvex.UseCase/tests/TestSupport.h"

using namespace Ruvex::UseCase;
using Ruvex::Core::Comparison::ComparisonOptions;
using Ruvex::Core::Matching::Correspondence;

namespace {

SessionRecord::UtcTime ModificationTimeOf(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return SessionRecord::UtcTime(std::chrono::floor<SessionRecord::Ticks>(std::chrono::seconds(st.st_mtim.tv_sec) +
                                                                         std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
}

SessionRecord CompleteWorkbookRecord() {
  SessionRecord r;
  r.Id = "3kq9";
  r.Kind = ComparisonKind::Workbook;
  r.Options = ComparisonOptions{};
  r.SrcA = "/a.xlsx";
  r.SrcB = "/b.xlsx";
  return r;
}

}  // namespace

TEST(SessionRecord, StampedMarksTheFormatTimeAndSources) {
  const SessionRecord fresh;
  EXPECT_EQ(fresh.FormatVersion, 0);
  EXPECT_FALSE(fresh.IsCurrentFormat());
  ASSERT_TRUE(fresh.Sheets && fresh.OutputPaths);
  EXPECT_TRUE(fresh.Sheets->empty());
  EXPECT_TRUE(fresh.OutputPaths->empty());

  Testing::TempFolder dir;
  Testing::WriteText(dir / "a.xlsx", "A");
  std::filesystem::create_directory(dir / "folder");
  SessionRecord record;
  record.FormatVersion = 7;
  record.SrcA = dir / "a.xlsx";
  record.SrcB = dir / "gone.xlsx";
  record.SrcO = dir / "folder";
  const auto before = std::chrono::system_clock::now();
  const SessionRecord stamped = record.Stamped();
  EXPECT_EQ(stamped.FormatVersion, 2);
  EXPECT_TRUE(stamped.IsCurrentFormat());
  EXPECT_GE(stamped.SavedAtUtc, std::chrono::floor<SessionRecord::Ticks>(before));
  EXPECT_EQ(stamped.SrcAModifiedUtc, ModificationTimeOf(dir / "a.xlsx"));
  EXPECT_FALSE(stamped.SrcBModifiedUtc);
  EXPECT_EQ(stamped.SrcOModifiedUtc, ModificationTimeOf(dir / "folder"));
  EXPECT_EQ(record.FormatVersion, 7);  // the original stays as it was
  EXPECT_EQ(stamped.SrcA, record.SrcA);
  EXPECT_TRUE(stamped.Sheets == record.Sheets);

  EXPECT_FALSE(SessionRecord::LastWriteUtc(std::nullopt));
  EXPECT_FALSE(SessionRecord::LastWriteUtc(""));
}

TEST(SessionRecord, CompletenessFollowsTheKind) {
  const auto with = [](auto change) {
    SessionRecord r = CompleteWorkbookRecord();
    change(r);
    return r.IsComplete();
  };
  EXPECT_TRUE(with([](SessionRecord&) {}));
  EXPECT_TRUE(with([](SessionRecord& r) { r.Id = ""; }));
  EXPECT_FALSE(with([](SessionRecord& r) { r.Id.reset(); }));
  EXPECT_FALSE(with([](SessionRecord& r) { r.Options.reset(); }));
  EXPECT_FALSE(with([](SessionRecord& r) { r.Sheets = nullptr; }));
  EXPECT_FALSE(with([](SessionRecord& r) { r.OutputPaths = nullptr; }));
  EXPECT_FALSE(with([](SessionRecord& r) { r.SrcB.reset(); }));
  EXPECT_FALSE(with([](SessionRecord& r) {
    r.Kind = ComparisonKind::Sheet;
    r.SheetA = "S";
  }));
  EXPECT_TRUE(with([](SessionRecord& r) {
    r.Kind = ComparisonKind::Sheet;
    r.SheetA = "S";
    r.SheetB = "";
  }));
  EXPECT_FALSE(with([](SessionRecord& r) { r.Kind = ComparisonKind::Folder3; }));
  EXPECT_TRUE(with([](SessionRecord& r) {
    r.Kind = ComparisonKind::Folder3;
    r.SrcO = "/o";
  }));
  EXPECT_FALSE(with([](SessionRecord& r) {
    r.Kind = ComparisonKind::Sheet3;
    r.SrcO = "/o";
    r.SheetA = r.SheetB = "S";
  }));
  EXPECT_TRUE(with([](SessionRecord& r) {
    r.Kind = ComparisonKind::Sheet3;
    r.SrcO = "/o";
    r.SheetA = r.SheetB = r.SheetO = "S";
  }));
}

TEST(SessionRecord, KindsAndTheirNames) {
  const struct {
    ComparisonKind kind;
    const char* name;
    int value;
    bool threeWay;
    bool threeWayFolder;
  } cases[] = {
      {ComparisonKind::Sheet, "Sheet", 0, false, false},        {ComparisonKind::Workbook, "Workbook", 1, false, false},
      {ComparisonKind::Folder, "Folder", 2, false, false},      {ComparisonKind::Tree, "Tree", 3, false, false},
      {ComparisonKind::Workbook3, "Workbook3", 4, true, false}, {ComparisonKind::Sheet3, "Sheet3", 5, true, false},
      {ComparisonKind::Folder3, "Folder3", 6, false, true},     {ComparisonKind::Tree3, "Tree3", 7, false, true},
  };
  for (const auto& c : cases) {
    SessionRecord r;
    r.Kind = c.kind;
    EXPECT_EQ(r.IsThreeWay(), c.threeWay) << c.name;
    EXPECT_EQ(r.IsThreeWayFolder(), c.threeWayFolder) << c.name;
    EXPECT_EQ(ToString(c.kind), c.name);
    EXPECT_EQ(static_cast<int>(c.kind), c.value);
    EXPECT_EQ(ComparisonKindNamed(c.name), c.kind);
    EXPECT_EQ(ComparisonKindOf(c.value), c.kind);
  }
  EXPECT_FALSE(ComparisonKindOf(8));
  EXPECT_FALSE(ComparisonKindOf(-1));
  EXPECT_FALSE(ComparisonKindNamed("Book"));
}

TEST(SessionRecord, EqualityComparesListsByIdentity) {
  const SessionRecord a = CompleteWorkbookRecord();
  SessionRecord b = a;
  EXPECT_EQ(a, b);
  b.OutputPaths = std::make_shared<const std::vector<std::string>>();
  EXPECT_NE(a, b);
  b = a;
  b.Container = std::make_shared<const ContainerSnapshot>();
  SessionRecord c = a;
  c.Container = std::make_shared<const ContainerSnapshot>();
  EXPECT_EQ(b, c);  // nested records compare by value
}

TEST(PairLink, KeepsBothIndexesAndReadsNegativesAsMissing) {
  EXPECT_EQ(PairLink::Of(Correspondence::OnlyB(2)), (PairLink{-1, 2}));
  EXPECT_EQ(PairLink::Of(Correspondence::Matched(0, 3)), (PairLink{0, 3}));
  EXPECT_EQ((PairLink{-5, 3}).ToCorrespondence(), Correspondence::OnlyB(3));
  EXPECT_EQ((PairLink{4, -1}).ToCorrespondence(), Correspondence::OnlyA(4));
}
