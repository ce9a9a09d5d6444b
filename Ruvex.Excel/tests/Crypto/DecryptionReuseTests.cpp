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
  // Room for one decrypted package on top of the guard's reserve, not two.
  Core::Common::MemoryGuard::AvailableOverride room((64ull << 20) + size + size / 2);
  auto scope = WorkbookCrypto::BeginDecryptionReuse();
  ReadNames(first);
  EXPECT_EQ(Derivations([&] { ReadNames(second); }), 1u);
  EXPECT_EQ(Derivations([&] { ReadNames(second); }), 1u) << "not kept: it would not fit";
  EXPECT_EQ(Derivations([&] { ReadNames(first); }), 0u);
}

}  // namespace
}  // namespace Ruvex::Excel
