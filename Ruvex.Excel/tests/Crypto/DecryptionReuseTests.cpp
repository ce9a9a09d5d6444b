// The decryption reuse scope: a workbook is decrypted once per scope however
// often it is opened, the scope follows its run into worker tasks and stays
// out of other runs, failures are never kept, and what is kept stays within
// the memory guard.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <future>
#include <thread>

#include "Ruvex.Core/Common/MemoryGuard.h"
#include "Ruvex.Core/Common/RunContext.h"
#include "Ruvex.Excel/Crypto/PasswordKeyDerivation.h"
#include "Ruvex.Excel/Crypto/WorkbookCrypto.h"
#include "Ruvex.Excel/Errors/WorkbookFileException.h"
#include "Ruvex.Excel/ExcelReader.h"
#include "Ruvex.Excel/Formats/MemoryBudget.h"
#include "Ruvex.Excel/tests/Crypto/ProtectedFixtures.h"
#include "Ruvex.Excel/tests/ReaderTestSupport.h"

namespace Ruvex::Excel {
namespace {

using Crypto::PasswordKeyDerivation;
using Testing::Fixture;
using Testing::kFixturePassword;
using Testing::kLegacyFixturePassword;

// Key derivations run by `open`.
template <class F>
std::uint64_t Derivations(F open) {
  const std::uint64_t before = PasswordKeyDerivation::Count();
  open();
  return PasswordKeyDerivation::Count() - before;
}

void ReadNames(const std::string& path, const std::optional<std::string>& password = kFixturePassword) {
  ExcelReader::ReadSheetNames(path, password);
}

class DecryptionReuseTests : public ::testing::Test {
 protected:
  // A copy of a fixture that a test may rewrite.
  std::string Copy(const std::string& fixture, const std::string& name) {
    const std::string path = folder_ / name;
    std::filesystem::copy_file(Fixture(fixture), path);
    return path;
  }
  Testing::TempFolder folder_;
};

TEST_F(DecryptionReuseTests, ThreeOpensInOneScopeDeriveTheKeyOnce) {
  const std::string book = Fixture("protected_agile.xlsx");
  const std::string legacy = Fixture("protected_cryptoapi.xls");
  EXPECT_EQ(Derivations([&] {
              auto scope = WorkbookCrypto::BeginDecryptionReuse();
              ReadNames(book);
              BookReadDiagnostics diagnostics = BookReadDiagnostics::Empty();
              ExcelReader::ReadExtras(book, kFixturePassword, diagnostics);
              WorkbookCrypto::OpenPackage(book, kFixturePassword);
            }),
            1u);
  EXPECT_EQ(Derivations([&] {
              auto scope = WorkbookCrypto::BeginDecryptionReuse();
              for (int k = 0; k < 3; ++k) WorkbookCrypto::TryOpenLegacyXls(legacy, kLegacyFixturePassword)->Plain();
            }),
            1u);
  // Without a scope every open derives again.
  EXPECT_EQ(Derivations([&] {
              for (int k = 0; k < 3; ++k) ReadNames(book);
            }),
            3u);
}

TEST_F(DecryptionReuseTests, AWrongPasswordIsNeverKept) {
  const std::string book = Fixture("protected_agile.xlsx");
  auto scope = WorkbookCrypto::BeginDecryptionReuse();
  EXPECT_THROW(ReadNames(book, "wrong"), WrongWorkbookPasswordException);
  EXPECT_THROW(ReadNames(book, "wrong"), WrongWorkbookPasswordException);
  EXPECT_EQ(WorkbookCrypto::TryReused(book, "wrong", true), nullptr);
  EXPECT_EQ(Derivations([&] { ReadNames(book); }), 1u);
  EXPECT_EQ(Derivations([&] { ReadNames(book); }), 0u);
  // Each password has its own entry; a password is not a file's only key.
  EXPECT_THROW(ReadNames(book, "wrong"), WrongWorkbookPasswordException);
  EXPECT_EQ(WorkbookCrypto::TryReused(book, kFixturePassword, false), nullptr) << "kinds are kept apart";
}

TEST_F(DecryptionReuseTests, KeysFollowTheFileAsItIsNow) {
  const std::string book = Copy("protected_agile.xlsx", "book.xlsx");
  std::filesystem::create_directory(folder_ / "sub");
  const std::string roundabout = folder_.path / "sub" / ".." / "." / "book.xlsx";
  auto scope = WorkbookCrypto::BeginDecryptionReuse();
  EXPECT_EQ(Derivations([&] { ReadNames(book); }), 1u);
  EXPECT_EQ(Derivations([&] { ReadNames(roundabout); }), 0u) << "the same full path";
  EXPECT_EQ(WorkbookCrypto::KeyOf(book, kFixturePassword, true),
            WorkbookCrypto::KeyOf(roundabout, kFixturePassword, true));
  EXPECT_NE(WorkbookCrypto::KeyOf(book, kFixturePassword, true), WorkbookCrypto::KeyOf(book, "other", true));

  // The file written again (a new modification time): decrypted again.
  const timespec times[2] = {{0, UTIME_OMIT}, {1'000'000'000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, book.c_str(), times, 0), 0);
  EXPECT_EQ(Derivations([&] { ReadNames(book); }), 1u);
  EXPECT_EQ(Derivations([&] { ReadNames(book); }), 0u);
  // A vanished file is a miss, not a failure of the lookup.
  std::filesystem::remove(book);
  EXPECT_EQ(WorkbookCrypto::TryReused(book, kFixturePassword, true), nullptr);
}

TEST_F(DecryptionReuseTests, NestedScopesShareTheOutermost) {
  const std::string book = Fixture("protected_agile.xlsx");
  auto outer = WorkbookCrypto::BeginDecryptionReuse();
  {
    auto inner = WorkbookCrypto::BeginDecryptionReuse();
    EXPECT_EQ(Derivations([&] { ReadNames(book); }), 1u);
    inner.Dispose();
  }
  EXPECT_EQ(Derivations([&] { ReadNames(book); }), 0u) << "the inner handle ended nothing";
  outer.Dispose();
  EXPECT_EQ(WorkbookCrypto::TryReused(book, kFixturePassword, true), nullptr);
  EXPECT_EQ(Derivations([&] { ReadNames(book); }), 1u);
}

// A run's reading and its painting are two calls: the scope kept after the
// first is resumed by the second, decrypting nothing again, and it tells
// whether a file is still the one the run first opened.
TEST_F(DecryptionReuseTests, AKeptScopeIsResumedWithWhatItReadAndSaw) {
  const std::string book = Copy("protected_agile.xlsx", "book.xlsx");
  WorkbookCrypto::KeptReuse kept;
  {
    auto scope = WorkbookCrypto::BeginDecryptionReuse();
    EXPECT_EQ(Derivations([&] { ReadNames(book); }), 1u);
    kept = WorkbookCrypto::KeepReuse();
  }
  EXPECT_EQ(WorkbookCrypto::KeepReuse().State, nullptr) << "the scope ended with its handle";
  EXPECT_TRUE(WorkbookCrypto::UnchangedSinceRead(book)) << "outside a scope nothing is known";
  {
    auto resumed = WorkbookCrypto::ResumeDecryptionReuse(kept);
    EXPECT_EQ(Derivations([&] { ReadNames(book); }), 0u);
    EXPECT_TRUE(WorkbookCrypto::UnchangedSinceRead(book));
    EXPECT_TRUE(WorkbookCrypto::UnchangedSinceRead(folder_ / "never-opened.xlsx"));
    // A scope already open stays: the handle of a second resume does nothing.
    {
      auto again = WorkbookCrypto::ResumeDecryptionReuse(WorkbookCrypto::KeptReuse{});
      again.Dispose();
    }
    EXPECT_EQ(WorkbookCrypto::KeepReuse().State, kept.State);
    const timespec times[2] = {{0, UTIME_OMIT}, {1'000'000'000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, book.c_str(), times, 0), 0);
    EXPECT_FALSE(WorkbookCrypto::UnchangedSinceRead(book)) << "written since the run read it";
    // Reading goes on as it did: the new file is decrypted again.
    EXPECT_EQ(Derivations([&] { ReadNames(book); }), 1u);
    EXPECT_FALSE(WorkbookCrypto::UnchangedSinceRead(book)) << "what was read first still counts";
  }
}

// A holder that keeps the scope past its run lets go of the bytes: the next
// resume decrypts again, and a file changed since its first reading is still
// told apart.
TEST_F(DecryptionReuseTests, AKeptScopeLetGoOfItsBytesDecryptsAgainAndRemembersWhatItRead) {
  const std::string book = Copy("protected_agile.xlsx", "book.xlsx");
  WorkbookCrypto::KeptReuse kept;
  {
    auto scope = WorkbookCrypto::BeginDecryptionReuse();
    ReadNames(book);
    kept = WorkbookCrypto::KeepReuse();
  }
  WorkbookCrypto::ForgetKeptBytes(kept);
  WorkbookCrypto::ForgetKeptBytes(WorkbookCrypto::KeptReuse{});  // nothing kept: nothing to do
  {
    auto resumed = WorkbookCrypto::ResumeDecryptionReuse(kept);
    EXPECT_EQ(WorkbookCrypto::TryReused(book, kFixturePassword, true), nullptr);
    EXPECT_EQ(Derivations([&] { ReadNames(book); }), 1u);
    EXPECT_EQ(Derivations([&] { ReadNames(book); }), 0u) << "kept again for the rest of the resumed run";
    const timespec times[2] = {{0, UTIME_OMIT}, {1'000'000'000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, book.c_str(), times, 0), 0);
    EXPECT_FALSE(WorkbookCrypto::UnchangedSinceRead(book)) << "the version first read is kept";
  }
}

TEST_F(DecryptionReuseTests, TheScopeTravelsIntoTasksAndNotIntoOtherRuns) {
  const std::string book = Fixture("protected_agile.xlsx");
  auto scope = WorkbookCrypto::BeginDecryptionReuse();
  ReadNames(book);

  // A task started by this run sees the kept bytes.
  bool seenInTask = false;
  std::thread task(Core::Common::RunContext::Wrap(
      [&] { seenInTask = WorkbookCrypto::TryReused(book, kFixturePassword, true) != nullptr; }));
  task.join();
  EXPECT_TRUE(seenInTask);

  // Another run, on its own thread with its own scope, neither sees these
  // bytes nor lets this run see its own.
  std::promise<void> otherKept;
  std::promise<void> checked;
  std::uint64_t otherDerivations = 0;
  bool otherSawOurs = true;
  std::thread other([&] {
    auto otherScope = WorkbookCrypto::BeginDecryptionReuse();
    otherSawOurs = WorkbookCrypto::TryReused(book, kFixturePassword, true) != nullptr;
    otherDerivations = Derivations([&] { ReadNames(Fixture("protected_agile_sha1.xlsx")); });
    otherKept.set_value();
    checked.get_future().wait();
  });
  otherKept.get_future().wait();
  EXPECT_EQ(WorkbookCrypto::TryReused(Fixture("protected_agile_sha1.xlsx"), kFixturePassword, true), nullptr);
  checked.set_value();
  other.join();
  EXPECT_FALSE(otherSawOurs);
  EXPECT_EQ(otherDerivations, 1u);
}

TEST_F(DecryptionReuseTests, KeptBytesStayWithinTheMemoryGuard) {
  const std::string first = Fixture("protected_agile.xlsx");
  const std::string second = Fixture("protected_agile_sha1.xlsx");
  const auto size = std::filesystem::file_size(Fixture("protected_plain.xlsx"));
  // Room beside the readers' margin for one decrypted package kept (counted
  // twice), not for two; opening a package reads the whole file into it.
  const std::uint64_t room = 2 * size + size / 2;
  ASSERT_GE(room, std::filesystem::file_size(first));
  Core::Common::MemoryGuard::AvailableOverride available(Formats::MemoryBudget::MarginBytes + room);
  // Opening the packages, not reading them: a read wants room of its own.
  const auto open = [](const std::string& path) { WorkbookCrypto::OpenPackage(path, kFixturePassword); };
  auto scope = WorkbookCrypto::BeginDecryptionReuse();
  open(first);
  EXPECT_EQ(Derivations([&] { open(second); }), 1u);
  EXPECT_EQ(Derivations([&] { open(second); }), 1u) << "not kept: it would not fit";
  EXPECT_EQ(Derivations([&] { open(first); }), 0u);
}

}  // namespace
}  // namespace Ruvex::Excel
