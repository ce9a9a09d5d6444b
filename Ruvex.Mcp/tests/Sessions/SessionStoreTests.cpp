// The session store with real comparisons: a session added is saved and found
// again by a fresh store (a restart) from its record; passwords of a call stay
// with the call until remembered; concurrent Get, Add and DeleteAll are safe.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "Ruvex.Core/Common/ComparisonId.h"
#include "Ruvex.Core/Common/RunCancellation.h"
#include "Ruvex.Core/Common/UserSideException.h"
#include "Ruvex.Mcp/McpJsonContext.h"
#include "Ruvex.Mcp/Results/SessionRows.h"
#include "Ruvex.Mcp/Sessions/SessionExecutor.h"
#include "Ruvex.Mcp/Sessions/SessionStore.h"
#include "Ruvex.Mcp/Tools/ComparisonTools.h"
#include "Ruvex.Mcp/Tools/SheetTools.h"
#include "Ruvex.Mcp/tests/McpTestSupport.h"

namespace Ruvex::Mcp::Sessions {
namespace {

namespace fs = std::filesystem;
using Tools::ComparisonTools;
using UseCase::ComparisonKind;

// Runs real comparisons of fixture workbooks through the tool entry points and checks what a
// SessionStore then answers, refuses or leaves on disk. The tests get their root from the fixture
// class below, a work folder inside a temporary one, so results do not mix between tests. A
// restart is played by building a second store over the same root: it shares no memory with the
// first, so what it knows comes from the saved records. Refusals are compared as the Japanese
// texts the user reads. Password tests rely on scope, since a trial's end is what drops passwords
// not remembered.
std::string Fixture(const std::string& relative) { return (fs::path(RUVEX_FIXTURES_DIR) / relative).string(); }

using Testing::RefusalOf;

class SessionStoreTest : public ::testing::Test {
 protected:
  // The work folder is not created here. A test that expects no leftovers must therefore accept a
  // missing root as well as an empty one.
  std::string Root() const { return (fs::path(temp_.Path()) / "work").string(); }
  // GoogleTest builds a new fixture object for each test, so this folder is not shared between
  // tests.
  Testing::TempFolder temp_;
};

// The saved record must carry enough to rebuild the kind, the paths, the state of the sources and
// the rows without comparing again.
TEST_F(SessionStoreTest, AComparisonIsFoundAgainAfterARestart) {
  Results::CompareResult first;
  {
    // The inner block ends this store's life before the second one opens the same root, so nothing
    // held in memory can answer for the record.
    SessionStore store{UseCase::SessionRepository(Root())};
    first = ComparisonTools::Compare(
        store, {.Kind = ComparisonKind::Workbook, .PathA = Fixture("pair/a.xlsx"), .PathB = Fixture("pair/b.xlsx")});
    EXPECT_TRUE(first.hasDiff);
    EXPECT_EQ(first.kind, "workbook");
    // The live store answers from the session it has just added, which gives the baseline for the
    // reload below.
    EXPECT_EQ(store.Get(first.comparisonId)->Id, first.comparisonId);
  }
  SessionStore restarted{UseCase::SessionRepository(Root())};
  const auto session = restarted.Get(first.comparisonId);
  EXPECT_EQ(session->Kind, ComparisonKind::Workbook);
  EXPECT_EQ(session->SrcA, Fixture("pair/a.xlsx"));
  EXPECT_FALSE(session->SourcesChangedWhenLoaded());
  // The loaded rows count as the live ones did.
  const auto rows = Results::SessionRows::Of(*session);
  // Both counts go through the same JSON writer, so one text comparison covers the fields it
  // writes, and a mismatch shows up readably in the test output.
  EXPECT_EQ(McpJsonContext::ToJson(Results::SessionRows::Counts(*rows, false)), McpJsonContext::ToJson(first.counts));
  // The same session object answers a second Get.
  EXPECT_EQ(restarted.Get(first.comparisonId), session);
}

// Three kinds of use block an ID: a folder on disk, an ID handed out earlier by this store, and a
// kept session. The scripted draws hit each of them in turn.
TEST_F(SessionStoreTest, ANewIdIsNoneThatAFolderOrASessionOfTheProcessHas) {
  SessionStore store{UseCase::SessionRepository(Root())};
  // The folder is made by hand and holds no record. Its name ending in bbbb is enough to make that
  // ID count as taken.
  fs::create_directories(Root() + "/20250101-120000-000-bbbb");
  // The counter is shared because the lambda may be copied; with a plain int captured by value, a
  // copy would start again from its own count.
  auto next = std::make_shared<int>(0);
  const auto bound = Core::Common::ComparisonId::DrawFrom([next] {
    static const char* const ids[] = {"bbbb", "cccc", "cccc", "dddd", "cccc", "dddd", "ffff", "ffff", "gggg"};
    // The index stops at 8, the last entry, so extra draws repeat gggg instead of reading past the
    // array.
    return std::string(ids[std::min((*next)++, 8)]);
  });
  // A result folder's ID is drawn again; so is the ID of a call still running (no folder yet).
  EXPECT_EQ(store.NewId(), "cccc");
  // Draws cccc, which the call before was given, and then dddd. No folder exists for cccc, so the
  // store itself must remember it.
  EXPECT_EQ(store.NewId(), "dddd");
  // And that of a kept session.
  const auto compared = ComparisonTools::Compare(
      store, {.Kind = ComparisonKind::Workbook, .PathA = Fixture("pair/a.xlsx"), .PathB = Fixture("pair/b.xlsx")});
  // This call draws cccc and dddd, both handed out already, and settles on ffff. The next NewId
  // draws ffff again, now a kept session, and moves on to gggg.
  EXPECT_EQ(compared.comparisonId, "ffff");
  EXPECT_EQ(store.NewId(), "gggg");
}

// Cancels at two points, before the run starts and between the finished run and the keeping of its
// session. Both must end with OperationCancelled, an ID that is not found and an empty root.
TEST_F(SessionStoreTest, ACancelledCallKeepsNoSessionAndNoResultFolder) {
  SessionStore store{UseCase::SessionRepository(Root())};
  // Existence is asked first because is_empty throws for a path that does not exist, and the root
  // may not have been created yet.
  const auto hasFolders = [&] { return fs::exists(Root()) && !fs::is_empty(Root()); };
  // Cancelled before its run began.
  {
    Core::Common::CancellationSource source;
    // Cancelling before the token is bound means Compare meets a token that is already cancelled.
    source.Cancel();
    const auto bound = Core::Common::RunCancellation::Bind(source.Token());
    // A Compare that throws returns no ID. Fixing the draw to bbbb lets the test ask for that very
    // session afterwards.
    const auto ids = Core::Common::ComparisonId::DrawFrom([] { return std::string("bbbb"); });
    EXPECT_THROW(ComparisonTools::Compare(store, {.Kind = ComparisonKind::Workbook,
                                                  .PathA = Fixture("pair/a.xlsx"),
                                                  .PathB = Fixture("pair/b.xlsx")}),
                 Core::Common::OperationCancelled);
  }
  EXPECT_FALSE(hasFolders());
  EXPECT_NE(RefusalOf([&] { store.Get("bbbb"); }).find("は見つかりません"), std::string::npos);
  // Cancelled once its run had written the whole result folder, before the session was kept.
  {
    Core::Common::CancellationSource source;
    const auto bound = Core::Common::RunCancellation::Bind(source.Token());
    // The session is put together by hand, since a single Compare call offers no place to cancel
    // between its run and its finish.
    auto session = std::make_shared<ComparisonSession>(store.NewId());
    session->Kind = ComparisonKind::Workbook;
    session->Options = Core::Comparison::ComparisonOptions();
    session->SrcA = Fixture("pair/a.xlsx");
    session->SrcB = Fixture("pair/b.xlsx");
    session->ResultDir = store.Repository().NewResultDir(session->Id);
    // As a comparing tool does it, the run's folder in the tool's own hands.
    const auto call = [&] {
      // Declared inside the lambda so that it is destroyed while the exception from Finish
      // unwinds. The folder must be gone by then, as the last check of this test shows.
      UseCase::UnfinishedResultFolder unfinished(session->ResultDir);
      SessionExecutor::Run(store, *session);
      // Shows that the run did write a folder; without this, the final check would also pass for a
      // run that wrote nothing.
      EXPECT_TRUE(hasFolders());
      source.Cancel();
      SessionExecutor::Finish(store, session, unfinished);
    };
    EXPECT_THROW(call(), Core::Common::OperationCancelled);
    // The session pointer is still held here, so the refusal is about the store not having kept
    // it, not about the object being gone.
    EXPECT_NE(RefusalOf([&] { store.Get(session->Id); }).find("は見つかりません"), std::string::npos);
  }
  EXPECT_FALSE(hasFolders());
}

TEST_F(SessionStoreTest, TwoCallsWithTheSameArgumentsMakeTwoComparisons) {
  SessionStore store{UseCase::SessionRepository(Root())};
  // Both paths name the same workbook, and the two sides differ by sheet. The same argument object
  // serves both calls, so nothing but the store can tell them apart.
  const ComparisonTools::NewComparison sheets{.Kind = ComparisonKind::Sheet,
                                              .PathA = Fixture("pair/a.xlsx"),
                                              .PathB = Fixture("pair/a.xlsx"),
                                              .SheetA = "Data",
                                              .SheetB = "Same"};
  const auto one = ComparisonTools::Compare(store, sheets);
  const auto two = ComparisonTools::Compare(store, sheets);
  EXPECT_NE(one.comparisonId, two.comparisonId);
  EXPECT_EQ(one.kind, "sheet");
  EXPECT_TRUE(one.scores.has_value());
  std::vector<std::string> folders;
  for (const auto& entry : fs::directory_iterator(Root())) folders.push_back(entry.path().filename().string());
  // Different IDs alone would not prove separate results, so the folders directly under the root
  // are counted too.
  EXPECT_EQ(folders.size(), 2u);
}

// Both calls get the same pair of folders, so the differences checked below come from the kind
// alone.
TEST_F(SessionStoreTest, FoldersAndTreesKeepTheirKinds) {
  SessionStore store{UseCase::SessionRepository(Root())};
  const auto folder = ComparisonTools::Compare(
      store, {.Kind = ComparisonKind::Folder, .PathA = Fixture("folders/A"), .PathB = Fixture("folders/B")});
  const auto tree = ComparisonTools::Compare(
      store, {.Kind = ComparisonKind::Tree, .PathA = Fixture("folders/A"), .PathB = Fixture("folders/B")});
  EXPECT_EQ(folder.kind, "folder");
  EXPECT_EQ(tree.kind, "tree");
  // A folder comparison carries a pairing and a tree comparison has none, so code that reads
  // Pairing must test for it first.
  EXPECT_TRUE(store.Get(folder.comparisonId)->Pairing.has_value());
  EXPECT_FALSE(store.Get(tree.comparisonId)->Pairing.has_value());
  // Only the tree reaches the subfolder's workbook.
  EXPECT_EQ(folder.diffText.find("Inner.xlsx"), std::string::npos);
  // Without this counterpart, the check above would also pass if the fixture had no such workbook
  // at all.
  EXPECT_NE(tree.diffText.find("Inner.xlsx"), std::string::npos);
}

TEST_F(SessionStoreTest, UnknownIdsAndDamagedRecordsAreRefusedReadably) {
  SessionStore store{UseCase::SessionRepository(Root())};
  // The whole text is compared here, including the advice to run a compare tool again; the damaged
  // records below are checked by their beginning only.
  EXPECT_EQ(RefusalOf([&] { store.Get("abcd"); }),
            "comparisonId 'abcd' は見つかりません（古いか、失われた可能性があります）。もう一度 compare_* "
            "を実行してください。");
  const auto made = ComparisonTools::Compare(
      store, {.Kind = ComparisonKind::Workbook, .PathA = Fixture("pair/a.xlsx"), .PathB = Fixture("pair/b.xlsx")});
  // If no record was saved, value() throws and the test stops here instead of writing to a wrong
  // path.
  const std::string record = store.Repository().RecordPath(made.comparisonId).value();
  // Each row pairs the content written over the record with the text expected after the ID. A
  // missing version or 999 counts as another edition's result, while an array or a version given
  // as the string "2" counts as damaged. The bare number 2 passes the version check but lacks the
  // rest, so it ends as not found.
  for (const auto& [content, tail] : std::vector<std::pair<std::string, std::string>>{
           // A record that is no JSON at all, or of the current version but unreadable as a record, reads as none.
           {"{not json", "' は見つかりません（古いか、失われた可能性があります）。"},
           {"[2]", "' の記録は壊れていて読めません。"},
           {R"({"FormatVersion": "2"})", "' の記録は壊れていて読めません。"},
           {R"({"FormatVersion": 2})", "' は見つかりません（古いか、失われた可能性があります）。"},
           {R"({"Id": "x"})", "' は別の版のRuvex が保存した結果で、今の版では読めません。"},
           {R"({"FormatVersion": 999})", "' は別の版のRuvex が保存した結果で、今の版では読めません。"}}) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the store below opens the file.
    std::ofstream(record, std::ios::trunc) << content;
    // A new store is needed for each row, because one that already held the session could answer
    // without reading the record.
    SessionStore restarted{UseCase::SessionRepository(Root())};
    const std::string refusal = RefusalOf([&] { restarted.Get(made.comparisonId); });
    // A find from the end limited to position 0 is a test for a prefix, so advice that follows the
    // expected tail does not matter here.
    EXPECT_EQ(refusal.rfind("comparisonId '" + made.comparisonId + tail, 0), 0u) << content << "\n" << refusal;
  }
}

// Walks through the life of a password: visible during its trial, dropped at the trial's end, kept
// by Remember, and cleared by DeleteAll.
TEST_F(SessionStoreTest, CallPasswordsStayWithTheCallUntilRemembered) {
  SessionStore store{UseCase::SessionRepository(Root())};
  const std::string book = Fixture("pair/a.xlsx");
  {
    auto trial = store.TryPasswords({{book, "one"}, {Fixture("pair/b.xlsx"), std::nullopt}});
    EXPECT_EQ(store.Password(book), "one");
    // A "." segment names the same file.
    EXPECT_EQ(store.Password(Fixture("pair/./a.xlsx")), "one");
    // An entry without a password leaves the workbook with none, just as if it had not been
    // listed.
    EXPECT_EQ(store.Password(Fixture("pair/b.xlsx")), std::nullopt);
  }
  // The trial ended without Remember, so its password went with it.
  EXPECT_EQ(store.Password(book), std::nullopt);
  {
    auto trial = store.TryPasswords({{book, "two"}});
    // The list names the workbooks that were read. Only b.xlsx is in it, while the trial's
    // password belongs to a.xlsx, so nothing is kept.
    trial.Remember(std::vector<std::string>{Fixture("pair/b.xlsx")});
  }
  EXPECT_EQ(store.Password(book), std::nullopt) << "a password of a workbook not read is not remembered";
  {
    auto trial = store.TryPasswords({{book, "three"}});
    trial.Remember();
    // The newer trial takes precedence over the remembered password. It ends without Remember, so
    // "three" is the answer again after the block.
    auto inner = store.TryPasswords({{book, "four"}});
    EXPECT_EQ(store.Password(book), "four");
  }
  EXPECT_EQ(store.Password(book), "three");
  // The map is keyed by the normalised path, which is why a spelling with a "." segment finds the
  // same entry.
  EXPECT_EQ(store.Passwords().at(fs::path(book).lexically_normal().string()), "three");
  int outside = 0;
  // Deleting the results also forgets remembered passwords, so a later call has to supply them
  // again.
  store.DeleteAll(outside);
  EXPECT_EQ(store.Password(book), std::nullopt);
}

TEST_F(SessionStoreTest, ListSheetsReadsNamesInOrderAndRefusesBadPaths) {
  SessionStore store{UseCase::SessionRepository(Root())};
  EXPECT_EQ(Tools::SheetTools::ListSheets(store, Fixture("pair/a.xlsx"), std::nullopt),
            (std::vector<std::string>{"Data", "Same"}));
  // The relative path is refused with its own text, and the check after it makes sure that the
  // password sent along was not kept.
  EXPECT_EQ(RefusalOf([&] {
              Tools::SheetTools::ListSheets(store, "a.xlsx", "pw");
            }).rfind("相対パスは使えません: 'a.xlsx'", 0),
            0u);
  EXPECT_EQ(store.Password(Fixture("a.xlsx")), std::nullopt);
}

TEST_F(SessionStoreTest, ListProtectedFilesFindsNoneInPlainFolders) {
  const auto scan = ComparisonTools::ListProtectedFiles(Fixture("folders/A"), Fixture("folders/B"), true);
  EXPECT_TRUE(scan.protectedFiles.empty());
  // The note follows the result: with an empty list it says that compare_folders can be run as it
  // is, instead of asking for passwords.
  EXPECT_EQ(scan.note, "パスワード保護ブックはありません。そのまま compare_folders を実行できます。");
}

TEST_F(SessionStoreTest, ProtectedWorkbooksAreListedAndTheirPasswordKeptOnlyAfterARead) {
  const auto scan = ComparisonTools::ListProtectedFiles(Fixture("protected/A"), Fixture("protected/B"), false);
  // The lock-file name and the plain workbook are not listed; A's finds come first.
  EXPECT_EQ(scan.protectedFiles,
            (std::vector<std::string>{Fixture("protected/A/Secret.xlsx"), Fixture("protected/B/Secret.xlsx")}));
  EXPECT_EQ(scan.note,
            "これらのパスワードをユーザーに尋ね、compare_folders の passwords（絶対パス→パスワード）に渡してください。"
            "渡さない保護ブックは読めないブック（error）になります。");

  SessionStore store{UseCase::SessionRepository(Root())};
  const std::string secret = Fixture("protected/A/Secret.xlsx");
  // The order of these calls matters. The wrong password must fail and leave nothing behind before
  // the right one is tried, or the last call could not show where its password came from.
  EXPECT_THROW(Tools::SheetTools::ListSheets(store, secret, "not-it"), std::exception);
  EXPECT_EQ(store.Password(secret), std::nullopt);
  EXPECT_EQ(Tools::SheetTools::ListSheets(store, secret, "s3cret"), (std::vector<std::string>{"Data", "Same"}));
  // No password is passed here, so the read succeeds through the one remembered from the call
  // before.
  EXPECT_EQ(Tools::SheetTools::ListSheets(store, secret, std::nullopt), (std::vector<std::string>{"Data", "Same"}));
}

// Three passwords go in and two remain: those of the Secret workbooks on both sides. The one given
// for Plain.xlsx is not kept.
TEST_F(SessionStoreTest, AFolderRunRemembersOnlyThePasswordsOfWorkbooksItRead) {
  SessionStore store{UseCase::SessionRepository(Root())};
  const std::string secretA = Fixture("protected/A/Secret.xlsx");
  const std::string secretB = Fixture("protected/B/Secret.xlsx");
  // B's key is spelled with a "." segment: still its password.
  const auto result = ComparisonTools::Compare(store, {.Kind = ComparisonKind::Folder,
                                                       .PathA = Fixture("protected/A"),
                                                       .PathB = Fixture("protected/B"),
                                                       .Passwords = {{secretA, "s3cret"},
                                                                     {Fixture("protected/B/./Secret.xlsx"), "s3cret"},
                                                                     {Fixture("protected/A/Plain.xlsx"), "unused"}}});
  EXPECT_NE(result.diffText.find("Secret.xlsx"), std::string::npos);
  EXPECT_EQ(store.Password(secretA), "s3cret");
  // The password came in under a path with a "." segment and is found under the plain path.
  EXPECT_EQ(store.Password(secretB), "s3cret");
  EXPECT_EQ(store.Password(Fixture("protected/A/Plain.xlsx")), std::nullopt);
}

TEST_F(SessionStoreTest, ConcurrentGetAddAndDeleteAllDoNotRace) {
  SessionStore store{UseCase::SessionRepository(Root())};
  const auto seed = ComparisonTools::Compare(store, {.Kind = ComparisonKind::Sheet,
                                                     .PathA = Fixture("pair/a.xlsx"),
                                                     .PathB = Fixture("pair/b.xlsx"),
                                                     .SheetA = "Data",
                                                     .SheetB = "Data"});
  // One real comparison is loaded back from its record, and the threads reuse its rows and sheets,
  // so they spend their time on the store and not on comparing.
  const auto loaded = SessionStore::ColdLoad(store.ToRecord(*store.Get(seed.comparisonId)));
  std::atomic<bool> stop{false};
  // Threads count mismatches here, and the main thread asserts on the total once they have joined.
  std::atomic<int> failures{0};
  std::atomic<int> adds{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t)
    threads.emplace_back([&] {
      while (!stop.load()) {
        // Each pass makes a session of its own, so that the ID looked up below belongs to this
        // thread's Add.
        auto session = std::make_shared<ComparisonSession>();
        session->Kind = ComparisonKind::Sheet;
        session->Options = loaded->Options;
        session->SrcA = loaded->SrcA;
        session->SrcB = loaded->SrcB;
        session->SheetA = loaded->SheetA;
        session->SheetB = loaded->SheetB;
        session->SetRows(loaded->CachedRows());
        session->SetSheets(loaded->CachedSheets());
        try {
          // A DeleteAll may take the folder away while the record is written: the save fails, the session stays.
          store.Add(session);
        } catch (const std::system_error&) {
        }
        // Counted even when the save failed; otherwise deletions that keep breaking saves could
        // hold the main loop below 60 for long.
        ++adds;
        try {
          // Found in memory, or gone with a DeleteAll in between: both are answers, never a crash.
          const auto found = store.Get(session->Id);
          if (found->Id != session->Id) ++failures;
          Results::SessionRows::Of(*found);
        } catch (const Core::Common::UserSideException&) {
        }
        // Trials and remembered passwords are changed from several threads while DeleteAll clears
        // them, so the password state is exercised together with the sessions.
        auto trial = store.TryPasswords({{session->SrcA.value(), "pw"}});
        trial.Remember();
        (void)store.Passwords();
      }
    });
  // Deletions keep coming until the other threads have added many sessions in between.
  while (adds.load() < 60) {
    int outside = 0;
    store.DeleteAll(outside);
    std::this_thread::yield();
  }
  // The flag must be set before joining, since the threads loop until they see it and join would
  // otherwise wait forever.
  stop = true;
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
}

}  // namespace
}  // namespace Ruvex::Mcp::Sessions
