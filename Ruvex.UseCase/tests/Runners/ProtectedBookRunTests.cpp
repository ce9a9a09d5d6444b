// The book and sheet runners on password-protected workbooks
// (fixtures/make_protected_runner_fixtures.py): each side opens with its own
// password, a run decrypts a book once, the painted copies are written
// without protection, and a wrong or missing password stops the run with the
// workbook error that says so.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "Ruvex.Excel/Crypto/PasswordKeyDerivation.h"
#include "Ruvex.Excel/Crypto/WorkbookCrypto.h"
#include "Ruvex.Excel/Errors/WorkbookFileException.h"
#include "Ruvex.UseCase/Runners/BookComparisonRunner.h"
#include "Ruvex.UseCase/Runners/FileSheetEdit.h"
#include "Ruvex.UseCase/Runners/SheetComparisonRunner.h"
#include "Ruvex.UseCase/tests/TestSupport.h"

namespace Ruvex::UseCase {
namespace {

using Core::Comparison::ComparisonOptions;
using Excel::Crypto::PasswordKeyDerivation;

const std::string kPasswordA = "pass-A-Ä";
const std::string kPasswordB = "pass-B-ß";

std::string ProtectedFixture(const std::string& name) { return std::string(RUVEX_FIXTURES_DIR) + "/" + name; }

// Counts the key derivations that `step` causes. The counter keeps running across tests, so only
// the difference between two readings means anything. An exception from `step` passes through, and
// no count is returned.
template <class F>
std::uint64_t DerivationsOf(F step) {
  const std::uint64_t before = PasswordKeyDerivation::Count();
  step();
  return PasswordKeyDerivation::Count() - before;
}

// Runs `step` and returns the path carried by the expected exception E, which the caller names
// explicitly while F is deduced. Any other standard exception is recorded as a failure with its
// text. That case and a step that does not throw both end in "(no failure)", which matches no
// path, so the caller's comparison fails too.
template <class E, class F>
std::string FailurePath(F step) {
  try {
    step();
  } catch (const E& e) {
    return e.Path();
  } catch (const std::exception& e) {
    ADD_FAILURE() << e.what();
  }
  return "(no failure)";
}

TEST(ProtectedBookRunTests, EachSideOpensWithItsOwnPasswordAndIsDecryptedOncePerRun) {
  const std::string a = ProtectedFixture("book_a_protected.xlsx"), b = ProtectedFixture("book_b_protected.xlsx");
  // The unprotected versions of the same two books serve as the yardstick: sheet names, pairing
  // and differences of the protected pair must come out equal to theirs.
  const auto plain = BookComparisonRunner::Prepare(ProtectedFixture("book_a.xlsx"), ProtectedFixture("book_b.xlsx"),
                                                   ComparisonOptions());
  // Optional so that the lambda being counted can fill it and the checks after it can still use
  // it. `result` below is handled the same way.
  std::optional<BookComparisonContext> ctx;
  // Sheets and extras of both books: each decrypted once.
  EXPECT_EQ(
      DerivationsOf([&] { ctx = BookComparisonRunner::Prepare(a, b, ComparisonOptions(), kPasswordA, kPasswordB); }),
      2u);
  EXPECT_EQ(ctx->SheetNamesA(), plain.SheetNamesA());
  EXPECT_EQ(ctx->SheetNamesB(), plain.SheetNamesB());
  EXPECT_EQ(ctx->AutoPairing, plain.AutoPairing);

  Testing::TempFolder folder;
  const std::string outputDir = folder / "20261217-120000-000-k3pz";
  std::optional<BookComparisonResult> result;
  // Painting reads each source again, from what the reading decrypted: a
  // key is derived once per side for the whole comparison, also when the
  // context is executed once more.
  EXPECT_EQ(DerivationsOf([&] {
              result =
                  BookComparisonRunner::Execute(*ctx, ctx->AutoPairing, outputDir, Excel::PaintColors::Default(), {});
            }),
            0u);
  // The same context goes into a second output folder and still costs no derivation, so what was
  // decrypted has to last as long as the context, not just for one execution.
  EXPECT_EQ(DerivationsOf([&] {
              BookComparisonRunner::Execute(*ctx, ctx->AutoPairing, folder / "20261217-120000-002-k3pw",
                                            Excel::PaintColors::Default(), {});
            }),
            0u);
  EXPECT_TRUE(result->Comparison->HasCertainDiff());
  ASSERT_EQ(result->OutputPaths.size(), 2u);
  // Besides not being encrypted, each copy must open without a password and list its sheets, which
  // shows that it is a readable workbook.
  for (const auto& copy : result->OutputPaths) {
    EXPECT_FALSE(Excel::WorkbookCrypto::IsEncrypted(copy)) << copy;
    EXPECT_FALSE(Excel::ExcelReader::ReadSheetNames(copy).empty()) << copy;
  }
  // The same differences as the unprotected pair.
  const auto plainResult = BookComparisonRunner::Execute(plain, plain.AutoPairing, folder / "20261217-120000-001-k3pq",
                                                         Excel::PaintColors::Default(), {.WriteOutputs = false});
  const auto& pairs = *result->Comparison->SheetPairs;
  const auto& plainPairs = *plainResult.Comparison->SheetPairs;
  // Ends the test on unequal sizes, since the loop uses one index for both lists.
  ASSERT_EQ(pairs.size(), plainPairs.size());
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    EXPECT_EQ(pairs[i].NameA, plainPairs[i].NameA);
    EXPECT_EQ(pairs[i].NameB, plainPairs[i].NameB);
    // A pair may have no comparison. Both sides then become an empty text, so a comparison that
    // exists in only one of the two runs shows up as a difference, unless its own text is empty.
    EXPECT_EQ(pairs[i].Comparison ? pairs[i].Comparison->ToString() : "",
              plainPairs[i].Comparison ? plainPairs[i].Comparison->ToString() : "");
  }
}

// The one-call run that the command line makes: one derivation per side,
// and a derivation that takes long moves the progress while reading.
TEST(ProtectedBookRunTests, ALongKeyDerivationMovesTheProgressOfReading) {
  const std::string a = ProtectedFixture("book_a_protected.xlsx"), b = ProtectedFixture("book_b_protected.xlsx");
  Testing::TempFolder folder;
  // Keeps every reported value in the order it came, so that the course of the progress can be
  // checked after the run.
  struct Trail final : Core::Common::IProgress {
    std::vector<double> values;
    void Report(double value) override { values.push_back(value); }
  } trail;
  // A derivation of a thousand rounds reports as one of seconds would.
  const PasswordKeyDerivation::ReportingOverride reporting(std::chrono::nanoseconds(0), std::chrono::nanoseconds(0));
  BookComparisonRunner::RunSettings settings{.PasswordA = kPasswordA, .PasswordB = kPasswordB};
  // Handed over as a plain pointer, so `trail` must outlive the run; it is declared in the test
  // body for that reason as well as for the checks below.
  settings.Execute.Progress = &trail;
  EXPECT_EQ(DerivationsOf([&] {
              BookComparisonRunner::Run(a, b, ComparisonOptions(), folder / "20261217-120000-000-k3pz",
                                        Excel::PaintColors::Default(), settings);
            }),
            2u);
  ASSERT_FALSE(trail.values.empty());
  // The first report of exactly 0.05 is taken as the end of reading; the values before it are
  // those reported while the books were being opened.
  const auto read = std::find(trail.values.begin(), trail.values.end(), 0.05);
  ASSERT_NE(read, trail.values.end());
  // A distance of 0 would mean that 0.05 was the very first report, with no movement during the
  // derivations.
  ASSERT_GT(read - trail.values.begin(), 0) << "nothing moved while the keys were derived";
  // Before that mark the values must be above 0, at most 0.05, and never fall. A course of 0.01,
  // 0.03, 0.03, 0.05 passes, since standing still is allowed; 0.03, 0.01, 0.05 fails at its second
  // value.
  for (auto it = trail.values.begin(); it != read; ++it) {
    EXPECT_GT(*it, 0.0);
    EXPECT_LE(*it, 0.05);
    // The first value has no predecessor, and stepping back from begin() would be undefined.
    if (it != trail.values.begin()) {
      EXPECT_GE(*it, *(it - 1));
    }
  }
}

TEST(ProtectedBookRunTests, AWrongOrMissingPasswordNamesItsBook) {
  const std::string a = ProtectedFixture("book_a_protected.xlsx"), b = ProtectedFixture("book_b_protected.xlsx");
  const ComparisonOptions options;
  // With A's password on both sides, A opens and the failure must name B. The next check swaps the
  // roles with B's password on both sides and expects A's path.
  EXPECT_EQ(FailurePath<Excel::WrongWorkbookPasswordException>(
                [&] { BookComparisonRunner::Prepare(a, b, options, kPasswordA, kPasswordA); }),
            b);
  EXPECT_EQ(FailurePath<Excel::WrongWorkbookPasswordException>(
                [&] { BookComparisonRunner::Prepare(a, b, options, kPasswordB, kPasswordB); }),
            a)
      << "A is read first";
  // A missing password is reported with another exception type than a wrong one, so a caller can
  // ask for a password in one case and say that it did not fit in the other.
  EXPECT_EQ(FailurePath<Excel::EncryptedWorkbookException>(
                [&] { BookComparisonRunner::Prepare(a, b, options, std::nullopt, kPasswordB); }),
            a);
}

TEST(ProtectedBookRunTests, SheetRunsTakeTheSidesPasswords) {
  const std::string a = ProtectedFixture("book_a_protected.xlsx"), b = ProtectedFixture("book_b_protected.xlsx");
  Testing::TempFolder folder;
  const ComparisonOptions options;
  std::optional<SheetComparisonResult> result;
  // The count covers the whole call, reading and painting together. Two derivations are one per
  // side, so painting must reuse what reading decrypted.
  EXPECT_EQ(DerivationsOf([&] {
              result = SheetComparisonRunner::Run({.SrcA = a,
                                                   .SheetA = "Data",
                                                   .SrcB = b,
                                                   .SheetB = "Data",
                                                   .Options = options,
                                                   .OutputDir = folder / "20261217-120000-000-k3pz",
                                                   .Colors = Excel::PaintColors::Default(),
                                                   .Settings = {.PasswordA = kPasswordA, .PasswordB = kPasswordB}});
            }),
            2u)
      << "one scope for reading and painting";
  EXPECT_TRUE(result->Comparison->HasCertainDiff());
  for (const auto& copy : result->OutputPaths) EXPECT_FALSE(Excel::WorkbookCrypto::IsEncrypted(copy)) << copy;

  // Two sheets of one book: A's password serves both, and the one copy.
  const auto same = SheetComparisonRunner::Run({.SrcA = a,
                                                .SheetA = "Data",
                                                .SrcB = a,
                                                .SheetB = "Same",
                                                .Options = options,
                                                .OutputDir = folder / "20261217-120000-001-k3pq",
                                                .Colors = Excel::PaintColors::Default(),
                                                .Settings = {.PasswordA = kPasswordA}});
  // Both sides name the same file, so a single copy is expected to hold the painting of both
  // sheets. The assertion guards the index below.
  ASSERT_EQ(same.OutputPaths.size(), 1u);
  EXPECT_FALSE(Excel::WorkbookCrypto::IsEncrypted(same.OutputPaths[0]));
  // A opens with its own password here, so the path in the exception must be B's, the side with
  // the wrong one.
  EXPECT_EQ(FailurePath<Excel::WrongWorkbookPasswordException>([&] {
              SheetComparisonRunner::Run({.SrcA = a,
                                          .SheetA = "Data",
                                          .SrcB = b,
                                          .SheetB = "Data",
                                          .Options = options,
                                          .OutputDir = folder / "20261217-120000-002-k3pr",
                                          .Colors = Excel::PaintColors::Default(),
                                          .Settings = {.PasswordA = kPasswordA, .PasswordB = "wrong"}});
            }),
            b);
}

TEST(ProtectedBookRunTests, FileEditsReadProtectedSheetListsWithTheSidesPasswords) {
  namespace fs = std::filesystem;
  Testing::TempFolder folder;
  // Works on copies because the test later moves the modification time of B, which must not happen
  // to the shared fixture.
  const std::string a = folder / "a.xlsx", b = folder / "b.xlsx";
  fs::copy_file(ProtectedFixture("book_a_protected.xlsx"), a);
  fs::copy_file(ProtectedFixture("book_b_protected.xlsx"), b);
  const ComparisonOptions options;
  const auto plain =
      FileSheetEdit::Create(ProtectedFixture("book_a.xlsx"), ProtectedFixture("book_b.xlsx"), options, {}, {});
  // Created from protected files and compared with an edit made from the plain ones: the sheet
  // lists have to be the same on both sides.
  const auto edit = FileSheetEdit::Create(a, b, options, kPasswordA, kPasswordB);
  EXPECT_EQ(edit->SheetNamesA(), plain->SheetNamesA());
  EXPECT_EQ(edit->SheetNamesB(), plain->SheetNamesB());
  // Only B lacks its password. The exception has to carry B's path, although A opened without
  // trouble.
  EXPECT_EQ(FailurePath<Excel::EncryptedWorkbookException>(
                [&] { FileSheetEdit::Create(a, b, options, kPasswordA, std::nullopt); }),
            b);

  // B changes on disk: a wrong password leaves the edit as it was, the right one reads it again.
  fs::last_write_time(b, fs::last_write_time(b) + std::chrono::hours(1));
  // Taken after the file time moved but before any refresh, so it is the stamp of the B that the
  // edit last read.
  const SourceStamp before = edit->StampB();
  EXPECT_EQ(FailurePath<Excel::WrongWorkbookPasswordException>([&] { edit->Refresh(options, kPasswordA, "wrong"); }),
            b);
  // The failed refresh must not record the new stamp. Otherwise the edit would claim to have read
  // a version of B that it could not open.
  EXPECT_EQ(edit->StampB(), before);
  // Only the file time moved and the content stayed, so the refresh that succeeds reports the same
  // sheets, and the names still equal those of the plain edit.
  EXPECT_EQ(edit->Refresh(options, kPasswordA, kPasswordB), SourceRefresh::SameSheets);
  EXPECT_EQ(edit->SheetNamesB(), plain->SheetNamesB());
}

}  // namespace
}  // namespace Ruvex::UseCase
