// The password port against real workbooks (fixtures/make_password_fixtures.py):
// the encryption probe and the proving read are the reader's own.

#include <filesystem>

#include "Ruvex.Excel/Errors/WorkbookFileException.h"
#include "RuvexGui/Services/FilePasswordPort.h"
#include "RuvexGui/tests/Support/GuiTestSupport.h"

namespace Ruvex::Gui {
namespace {

const std::string Fixtures = std::string(RUVEX_GUI_TEST_DIR) + "/fixtures/";
// The letter outside ASCII checks that the password reaches the reader with its encoding intact.
const std::string RightPassword = "right-Ä";

// The retry flags also count the prompts: each is added first, so the answer is at the size minus
// one. A prompt without an answer left throws from at().
struct Typist {
  std::vector<std::optional<std::string>> Answers;
  std::vector<bool> Retries;
  std::function<void()> BeforeAnswer;

  FilePasswordPort::PromptFunction Prompt() {
    return [this](const std::string&, bool retry) {
      Retries.push_back(retry);
      if (BeforeAnswer) BeforeAnswer();
      return Answers.at(Retries.size() - 1);
    };
  }
};

TEST(PasswordProving, TheReaderTellsProtectedFromPlainAndMissingFiles) {
  // With no options given, the port uses its own probe on the real files.
  FilePasswordPort port({});
  EXPECT_TRUE(port.IsEncrypted(Fixtures + "protected.xlsx"));
  EXPECT_FALSE(port.IsEncrypted(Fixtures + "plain.xlsx"));
  EXPECT_FALSE(port.IsEncrypted(Fixtures + "missing.xlsx"));
}

TEST(PasswordProving, APlainWorkbookNeedsNoPromptAndGetsNoPassword) {
  Typist user;
  FilePasswordPort port({.Prompt = user.Prompt()});
  EXPECT_TRUE(port.EnsurePasswordAsync(Fixtures + "plain.xlsx"));
  EXPECT_TRUE(user.Retries.empty());
  // No password is remembered for a plain file, although the call above returned true.
  EXPECT_EQ(port.Password(Fixtures + "plain.xlsx"), std::nullopt);
}

TEST(PasswordProving, OnlyThePasswordThatOpensTheWorkbookIsRemembered) {
  const std::string path = Fixtures + "protected.xlsx";
  // "right-A" differs from the real password only in the accent, so a reader that dropped accents
  // would stop one prompt too early.
  Typist user{.Answers = {"wrong", "", "right-A", RightPassword}};
  FilePasswordPort port({.Prompt = user.Prompt()});
  EXPECT_TRUE(port.EnsurePasswordAsync(path));
  EXPECT_EQ(user.Retries, (std::vector<bool>{false, true, true, true}));
  EXPECT_EQ(port.Passwords()->Count(), 1u);
  EXPECT_EQ(port.Password(path), RightPassword);

  // Renewed and cancelled: the proven password is gone too.
  user.Answers.push_back(std::nullopt);
  // Four prompts have been recorded by now, so this one is the fifth and takes index 4, the cancel
  // just added.
  EXPECT_FALSE(port.RenewPasswordAsync(path));
  EXPECT_FALSE(port.HasPassword(path));
}

// A missing file counts as not encrypted, so the file has to exist for the probe and be gone for
// the proving read. Only then does its absence show up as an exception.
TEST(PasswordProving, AWorkbookThatVanishesBeforeTheProvingReadFailsWithoutAnotherPrompt) {
  Testing::TempFolder folder;
  const std::string copy = folder / "protected.xlsx";
  std::filesystem::copy_file(Fixtures + "protected.xlsx", copy);
  // The removal runs inside the prompt, which lies between those two steps. It deletes a temporary
  // copy, so the fixture stays for the other tests.
  Typist user{.Answers = {RightPassword}, .BeforeAnswer = [&] { std::filesystem::remove(copy); }};
  FilePasswordPort port({.Prompt = user.Prompt()});
  EXPECT_THROW(port.EnsurePasswordAsync(copy), Excel::WorkbookFileNotFoundException);
  EXPECT_EQ(user.Retries.size(), 1u);
  EXPECT_FALSE(port.HasPassword(copy));
}

}  // namespace
}  // namespace Ruvex::Gui
