// Claude Desktop's configuration: edits on a table of real-world files,
// the dated backups, the atomic write, and the process found through /proc,
// quit and started again.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>

#include "RuvexGui/Services/AiIntegration/AiIntegrationBackend.h"
#include "RuvexGui/Services/AiIntegration/ClaudeDesktopProcess.h"
#include "RuvexGui/Services/AiIntegration/ClaudeDesktopTarget.h"
#include "RuvexGui/Services/AiIntegration/DesktopConfigEditor.h"
#include "RuvexGui/tests/Services/AiIntegration/AiTestSandbox.h"

namespace Ruvex::Gui::AiIntegration {
namespace {

using namespace std::chrono_literals;
using Testing::AiTestSandbox;
namespace fs = std::filesystem;

// Must stay above EditCases: that table joins this string into its texts during static
// initialization, which runs in order of definition within a file.
const std::string Mcp = "/opt/ruvex/bin/ruvex-mcp";

// Both results are worked out from Before independently: Unregistered is what removal makes of the
// original text, not of Registered.
struct EditCase {
  const char* Name;
  // nullopt stands for a file that does not exist, as distinct from one that is present but blank.
  std::optional<std::string> Before;
  std::string Registered;
  std::string Unregistered;
};

// Files as people and other tools leave them: comments, trailing commas,
// other servers with arguments and environment, numbers in every spelling.
const EditCase EditCases[] = {
    {"missing", std::nullopt,
     "{\n  \"mcpServers\": {\n    \"ruvex\": {\n      \"command\": \"" + Mcp + "\"\n    }\n  }\n}", "{}"},
    {"blank", "  \n\t", "{\n  \"mcpServers\": {\n    \"ruvex\": {\n      \"command\": \"" + Mcp + "\"\n    }\n  }\n}",
     "{}"},
    {"other servers, comments, trailing commas",
     R"({
  // added by hand
  "globalShortcut": "Ctrl+Space",
  "mcpServers": {
    "filesystem": {"command": "npx", "args": ["-y", "@modelcontextprotocol/server-filesystem", "/home/me/Desktop",],
                   "env": {"LIMIT": 1e3, "RATIO": 0.50, "NEG": -0, "BIG": 12345678901234567890123}},
    /* the old one */
    "ruvex": {"command": "/old/ruvex-mcp", "args": ["--verbose"], "env": {}},
  },
  "escaped": "caf\u00e9 \/ <b>&'",
})",
     R"({
  "globalShortcut": "Ctrl+Space",
  "mcpServers": {
    "filesystem": {
      "command": "npx",
      "args": [
        "-y",
        "@modelcontextprotocol/server-filesystem",
        "/home/me/Desktop"
      ],
      "env": {
        "LIMIT": 1e3,
        "RATIO": 0.50,
        "NEG": -0,
        "BIG": 12345678901234567890123
      }
    },
    "ruvex": {
      "command": "/opt/ruvex/bin/ruvex-mcp"
    }
  },
  "escaped": "caf\u00e9 \/ <b>&'"
})",
     R"({
  "globalShortcut": "Ctrl+Space",
  "mcpServers": {
    "filesystem": {
      "command": "npx",
      "args": [
        "-y",
        "@modelcontextprotocol/server-filesystem",
        "/home/me/Desktop"
      ],
      "env": {
        "LIMIT": 1e3,
        "RATIO": 0.50,
        "NEG": -0,
        "BIG": 12345678901234567890123
      }
    }
  },
  "escaped": "caf\u00e9 \/ <b>&'"
})"},
    {"servers not an object", R"({"mcpServers": ["x"], "theme": "dark"})",
     "{\n  \"mcpServers\": {\n    \"ruvex\": {\n      \"command\": \"" + Mcp +
         "\"\n    }\n  },\n  \"theme\": \"dark\"\n}",
     "{\n  \"mcpServers\": [\n    \"x\"\n  ],\n  \"theme\": \"dark\"\n}"},
    {"only ruvex", R"({"mcpServers":{"ruvex":{"command":"/x"}}})",
     "{\n  \"mcpServers\": {\n    \"ruvex\": {\n      \"command\": \"" + Mcp + "\"\n    }\n  }\n}",
     "{\n  \"mcpServers\": {}\n}"},
};

// Comments and trailing commas are lost, while numbers and string escapes keep their source
// spelling, such as 1e3, 0.50 and \/. An old ruvex entry is replaced whole, so its args and env go
// too. Where mcpServers is an array, registering replaces it with an object but unregistering
// leaves it alone. Removing the last server leaves an empty mcpServers object.
TEST(DesktopConfigEditor, EditsOnlyTheRuvexEntryOfRealWorldFiles) {
  for (const auto& c : EditCases) {
    EXPECT_EQ(DesktopConfigEditor::Register(c.Before, Mcp), c.Registered) << c.Name;
    EXPECT_EQ(DesktopConfigEditor::Unregister(c.Before), c.Unregistered) << c.Name;
    // Reading the expected text back ties the writer to the reader: what Register produces must be
    // recognized as linked.
    EXPECT_EQ(DesktopConfigEditor::Inspect(c.Registered, Mcp), (ConfigInspection{LinkState::LinkedHere, Mcp}))
        << c.Name;
    // Editing the written text again changes nothing: the format is stable.
    EXPECT_EQ(DesktopConfigEditor::Register(c.Registered, Mcp), c.Registered) << c.Name;
  }
}

TEST(DesktopConfigEditor, ReadsTheRegisteredCommand) {
  struct Case {
    std::optional<std::string> Text;
    ConfigInspection Expected;
  };
  // The key is case-sensitive, so "Ruvex" does not count, and a command that is not a string is
  // treated as no registration. Commands are compared after decoding, which is why the one written
  // with \/ equals Mcp and is returned without the backslashes.
  const Case cases[] = {
      {std::nullopt, {LinkState::NotLinked, std::nullopt}},
      {R"({"mcpServers":{"ruvex":{"command":"/opt/ruvex/bin/ruvex-mcp"}}})", {LinkState::LinkedHere, Mcp}},
      {R"({"mcpServers":{"ruvex":{"command":"/other/ruvex-mcp"}}})", {LinkState::LinkedElsewhere, "/other/ruvex-mcp"}},
      {R"({"mcpServers":{"ruvex":{"command":42}}})", {LinkState::NotLinked, std::nullopt}},
      {R"({"mcpServers":"ruvex"})", {LinkState::NotLinked, std::nullopt}},
      {R"({"mcpServers":{"Ruvex":{"command":"/opt/ruvex/bin/ruvex-mcp"}}})", {LinkState::NotLinked, std::nullopt}},
      {R"({"mcpServers":{"ruvex":{"command":"\/opt\/ruvex\/bin\/ruvex-mcp"}}})", {LinkState::LinkedHere, Mcp}},
  };
  for (const auto& c : cases) EXPECT_EQ(DesktopConfigEditor::Inspect(c.Text, Mcp), c.Expected) << c.Text.value_or("");
}

TEST(DesktopConfigEditor, WritesNewTextUnescapedAndRefusesWhatItCannotEdit) {
  // The path holds real quotes, a backslash and a tab, the characters a JSON string cannot carry
  // as they are.
  const std::string path = "/home/me/ツール/ruvex \"mcp\"\\\t";
  const std::string written = DesktopConfigEditor::Register("{}", path);
  EXPECT_NE(written.find(R"("/home/me/ツール/ruvex \"mcp\"\\\t")"), std::string::npos) << written;
  EXPECT_EQ(DesktopConfigEditor::Inspect(written, path).State, LinkState::LinkedHere);

  // These are valid JSON but offer no place for mcpServers. Even null is refused, unlike blank
  // text, which is edited as if it were an empty object.
  for (const std::string root : {"[]", "\"text\"", "42", "true", "null"}) {
    try {
      DesktopConfigEditor::Register(root, Mcp);
      // Reached only when Register returned normally; the failure is not fatal, so the remaining
      // roots are still tried.
      ADD_FAILURE() << root;
    } catch (const JsonConfigError& e) {
      EXPECT_STREQ(e.what(), "The root of the config file is not a JSON object.") << root;
    }
  }
  // Leniency ends at comments and a comma after the last value. A comma with no value before it, a
  // leading zero, an unclosed comment, a repeated member name, a raw control character and text
  // after the root are all refused, by Inspect as well as by the edits.
  for (const std::string broken : {"{", "{\"a\":}", "{\"a\":1 \"b\":2}", "{/* open", "{\"a\":01}", "{,}",
                                   "{\"a\":1,\"a\":2}", "{\"a\":\"\x01\"}", "{} x"}) {
    EXPECT_THROW(DesktopConfigEditor::Inspect(broken, Mcp), JsonConfigError) << broken;
  }
  // The nesting limit is exact: 64 arrays inside one another parse, and the one wrapped around
  // them below makes 65 and throws.
  const std::string deep = std::string(64, '[') + std::string(64, ']');
  EXPECT_NO_THROW(JsoncDocument::Parse(deep));
  EXPECT_THROW(JsoncDocument::Parse("[" + deep + "]"), JsonConfigError);
  // Input this deep must end in the same exception and not exhaust the stack.
  EXPECT_THROW(JsoncDocument::Parse(std::string(100000, '[')), JsonConfigError);
  try {
    JsoncDocument::Parse("{\n  \"a\": 1,\n  \"b\" 2\n}");
  } catch (const JsonConfigError& e) {
    // Lines and columns count from 1, and the position is that of the character found where the
    // colon was due: two spaces, "b" in columns 3 to 5, a space, then the 2 in column 7.
    EXPECT_STREQ(e.what(), "Invalid JSON: expected ':' (line 3, column 7).");
  }
}

// A configuration saved by an editor that writes a byte-order mark gets it
// back; a string that is not whole UTF-8 would go back into the file byte
// for byte, so the document is refused instead.
TEST(DesktopConfigEditor, KeepsAByteOrderMarkAndRefusesStringsOfInvalidUtf8) {
  const std::string bom = "\xEF\xBB\xBF";
  // The empty and blank texts check that a file holding little more than the mark is still treated
  // as blank and still gets its mark back.
  for (const std::string text : {R"({"theme": "dark"})", "", "  \n"}) {
    // Comparing with the result for the unmarked text shows that the mark is the only difference.
    EXPECT_EQ(DesktopConfigEditor::Register(bom + text, Mcp), bom + DesktopConfigEditor::Register(text, Mcp)) << text;
    EXPECT_EQ(DesktopConfigEditor::Unregister(bom + text), bom + DesktopConfigEditor::Unregister(text)) << text;
  }
  const std::string registered = DesktopConfigEditor::Register(bom + "{}", Mcp);
  EXPECT_EQ(DesktopConfigEditor::Inspect(registered, Mcp).State, LinkState::LinkedHere);
  // A file that had no mark must not gain one.
  EXPECT_FALSE(DesktopConfigEditor::Register("{}", Mcp).starts_with(bom));

  struct Case {
    const char* Name;
    std::string Text;
  };
  // In turn: 80 has no lead byte, E3 83 lacks its third byte, C0 AF spells a slash in two bytes
  // where one is enough, and ED A0 80 encodes the surrogate U+D800. The last two show that member
  // names and entries the edit would not touch are checked as well.
  const Case refused[] = {
      {"a stray continuation byte", "{\"a\": \"caf\x80\"}"},
      {"a lead byte cut short", "{\"a\": \"\xE3\x83\"}"},
      {"an overlong slash", "{\"a\": \"\xC0\xAF\"}"},
      {"an encoded surrogate", "{\"a\": \"\xED\xA0\x80\"}"},
      {"Latin-1 in a member name", "{\"caf\xE9\": 1}"},
      {"inside another server's entry", "{\"mcpServers\": {\"x\": {\"args\": [\"\xFF\"]}}}"},
  };
  for (const auto& c : refused) {
    try {
      DesktopConfigEditor::Register(c.Text, Mcp);
      ADD_FAILURE() << c.Name;
    } catch (const JsonConfigError& e) {
      // The message is checked too, since an ordinary syntax error would throw the same type.
      EXPECT_NE(std::string(e.what()).find("invalid UTF-8 in a string"), std::string::npos) << c.Name << e.what();
    }
    // Reading refuses the document just as editing does, so a bad file is not reported as merely
    // unlinked.
    EXPECT_THROW(DesktopConfigEditor::Inspect(c.Text, Mcp), JsonConfigError) << c.Name;
  }
  // Whole UTF-8, the replacement character itself included, is kept as written.
  const std::string kept = "{\"a\": \"ツール \xEF\xBF\xBD \xF0\x9F\x93\x8A\"}";
  // EF BF BD is a valid encoding of U+FFFD, so the refusal has to rest on the bytes and not on
  // finding that character in decoded text.
  EXPECT_NE(DesktopConfigEditor::Register(kept, Mcp).find("\"ツール \xEF\xBF\xBD \xF0\x9F\x93\x8A\""),
            std::string::npos);
}

TEST(ClaudeDesktopTarget, BackupsAreNumberedWithinOneSecondAndNeverOverwritten) {
  AiTestSandbox sandbox;
  // The path follows XDG_CONFIG_HOME, so the sandbox has to exist before this call.
  const std::string config = ClaudeDesktopTarget::DefaultConfigPath();
  EXPECT_EQ(config, sandbox.ConfigHome() + "/Claude/claude_desktop_config.json");
  // With no file there is nothing to copy: the result is nullopt, and the missing folder is not
  // created along the way.
  EXPECT_EQ(ClaudeDesktopTarget::Backup(config), std::nullopt);
  EXPECT_FALSE(fs::exists(fs::path(config).parent_path()));

  AiTestSandbox::WriteText(config, "{\"a\": 1}");
  // One fixed time for all three calls forces the names to collide; reading the clock each time
  // could cross into the next second and yield different stamps.
  const auto now = std::chrono::system_clock::now();
  const auto first = ClaudeDesktopTarget::Backup(config, now);
  const auto second = ClaudeDesktopTarget::Backup(config, now);
  const auto third = ClaudeDesktopTarget::Backup(config, now);
  ASSERT_TRUE(first && second && third);
  // The first copy has no number, so the numbering starts at 2.
  EXPECT_EQ(*second, *first + "-2");
  EXPECT_EQ(*third, *first + "-3");
  // A backup lies beside the configuration and its name is the full path plus this suffix. Only
  // the length of the suffix is compared, 20 characters, as the digits depend on the clock and
  // time zone.
  const std::string stamp = first->substr(config.size());
  EXPECT_EQ(stamp.size(), std::string(".bak-yyyyMMdd-HHmmss").size()) << stamp;
  for (const auto& copy : {*first, *second, *third}) EXPECT_EQ(AiTestSandbox::ReadText(copy), "{\"a\": 1}");
  EXPECT_EQ(AiTestSandbox::ReadText(config), "{\"a\": 1}");
}

TEST(ClaudeDesktopTarget, WritesAtomicallyIntoANewFolderKeepingPermissions) {
  AiTestSandbox sandbox;
  // Neither deep nor er exists yet; the write has to create both.
  const std::string config = sandbox / "deep/er/claude_desktop_config.json";
  ClaudeDesktopTarget::WriteAtomic(config, "{}");
  EXPECT_EQ(AiTestSandbox::ReadText(config), "{}");
  struct stat st {};
  ASSERT_EQ(::stat(config.c_str(), &st), 0);
  // A new configuration is readable and writable by its owner only; the mask strips the file type
  // bits from the mode.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ::chmod(config.c_str(), 0640);
  ClaudeDesktopTarget::WriteAtomic(config, "{\"b\": 2}");
  ASSERT_EQ(::stat(config.c_str(), &st), 0);
  // Replacing a file with a freshly written one would bring the new file's mode along, so the 0640
  // set above has to be carried over.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(AiTestSandbox::ReadText(config), "{\"b\": 2}");
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(fs::path(config).parent_path())) ++entries;
  // A temporary file left behind by either write would make this 2.
  EXPECT_EQ(entries, 1);

  // A folder where the file should be: the write fails and leaves nothing beside it.
  const std::string blocked = sandbox / "blocked/config.json";
  // This makes config.json itself a folder, which a file cannot replace.
  fs::create_directories(blocked);
  EXPECT_THROW(ClaudeDesktopTarget::WriteAtomic(blocked, "{}"), std::system_error);
  entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(sandbox / "blocked")) ++entries;
  // The one entry is the config.json folder.
  EXPECT_EQ(entries, 1);
}

// A configuration kept in a dotfiles folder and linked into place: every
// write, restore and removal goes to the file the link leads to, and the
// link stays a link.
TEST(ClaudeDesktopTarget, EditsThroughASymbolicLinkAndTheLinkStays) {
  AiTestSandbox sandbox;
  AiIntegrationBackend backend;
  const std::string config = backend.DefaultDesktopConfigPath();
  const std::string real = sandbox / "dotfiles/claude/config.json";
  AiTestSandbox::WriteText(real, "{\"theme\": \"dark\"}");
  ::chmod(real.c_str(), 0640);
  // The link's folder must be there before the link can be created.
  fs::create_directories(fs::path(config).parent_path());
  // Relative to the link's folder, through a second link.
  fs::create_symlink("../dotfiles/claude", sandbox / "config/dots");
  // Seen from config/Claude this leads to config/dots/config.json, and dots leads on to
  // dotfiles/claude, which is the real file.
  fs::create_symlink("../dots/config.json", config);
  // Only a link at the file itself is followed. The linked folder and the .. remain in the path
  // for the file system to resolve.
  EXPECT_EQ(ClaudeDesktopTarget::ResolveLinks(config), sandbox / "config/Claude/../dots/config.json");

  const auto backup = backend.BackupDesktopConfig(config);
  ASSERT_TRUE(backup);
  // The backup must be a copy of the contents: a copied link would lead to the real file and
  // change with the next write.
  EXPECT_FALSE(fs::is_symlink(*backup));
  backend.WriteDesktopConfig(config, DesktopConfigEditor::Register(backend.ReadDesktopConfig(config), Mcp));
  EXPECT_TRUE(fs::is_symlink(config));
  EXPECT_EQ(DesktopConfigEditor::Inspect(AiTestSandbox::ReadText(real), Mcp).State, LinkState::LinkedHere);
  struct stat st {};
  ASSERT_EQ(::stat(real.c_str(), &st), 0);
  // The mode kept is that of the real file.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // Both folders are searched, since a temporary file could have been left beside the link or
  // beside the file it leads to.
  for (const auto& folder : {fs::path(real).parent_path(), fs::path(config).parent_path()})
    for (const auto& entry : fs::directory_iterator(folder))
      EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();

  // The restore must put the old text into the real file and not swap the link for the backup.
  backend.RestoreDesktopConfig(*backup, config);
  EXPECT_TRUE(fs::is_symlink(config));
  EXPECT_EQ(AiTestSandbox::ReadText(real), "{\"theme\": \"dark\"}");
  backend.DeleteDesktopConfig(config);
  EXPECT_TRUE(fs::is_symlink(config));
  // Deleting removes the target and leaves the link dangling. exists follows links and would
  // report false for config as well, hence the separate is_symlink check.
  EXPECT_FALSE(fs::exists(real));
  // A link whose file is gone: the first write creates the file it names.
  backend.WriteDesktopConfig(config, "{}");
  EXPECT_TRUE(fs::is_symlink(config));
  EXPECT_EQ(AiTestSandbox::ReadText(real), "{}");

  // Links that lead round in a circle are refused, and nothing is written.
  const std::string loop = sandbox / "loop/config.json";
  fs::create_directories(fs::path(loop).parent_path());
  // config.json leads to other.json and that leads back to config.json, so following them never
  // reaches a file.
  fs::create_symlink("other.json", loop);
  fs::create_symlink("config.json", sandbox / "loop/other.json");
  EXPECT_THROW(ClaudeDesktopTarget::WriteAtomic(loop, "{}"), std::system_error);
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(fs::path(loop).parent_path())) ++entries;
  // The two links themselves are all that may be there.
  EXPECT_EQ(entries, 2);
}

TEST(AiIntegrationBackend, RestoresTheBackupOrRemovesANewFile) {
  AiTestSandbox sandbox;
  AiIntegrationBackend backend;
  const std::string config = backend.DefaultDesktopConfigPath();
  // The question concerns the folder that holds the file; it turns true once WriteText has created
  // that folder.
  EXPECT_FALSE(backend.DesktopConfigFolderExists(config));
  EXPECT_EQ(backend.ReadDesktopConfig(config), std::nullopt);
  // The comment and the line's exact layout do not survive Register, so only a restore of the
  // original bytes can bring them back.
  AiTestSandbox::WriteText(config, "{\"n\": 1e3} // mine");
  EXPECT_TRUE(backend.DesktopConfigFolderExists(config));
  const auto backup = backend.BackupDesktopConfig(config);
  ASSERT_TRUE(backup.has_value());
  backend.WriteDesktopConfig(config, DesktopConfigEditor::Register(backend.ReadDesktopConfig(config), Mcp));
  EXPECT_EQ(DesktopConfigEditor::Inspect(backend.ReadDesktopConfig(config), Mcp).State, LinkState::LinkedHere);
  backend.RestoreDesktopConfig(*backup, config);
  EXPECT_EQ(backend.ReadDesktopConfig(config), "{\"n\": 1e3} // mine");
  // Restoring copies the backup and does not use it up.
  EXPECT_TRUE(fs::exists(*backup));
  backend.DeleteDesktopConfig(config);
  EXPECT_FALSE(fs::exists(config));
  // A file that is already gone is no error, so deletion can be repeated.
  EXPECT_NO_THROW(backend.DeleteDesktopConfig(config));
  fs::create_directories(config);
  // Something that exists but cannot be read must throw and not return nullopt: Register takes
  // nullopt for a missing file and would build a new configuration without the user's other
  // settings.
  EXPECT_THROW(backend.ReadDesktopConfig(config), std::system_error);
}

// Builds a profile around one fake name, with waits short enough for a test. The launcher it names
// does not exist until a test writes it.
DesktopProcessProfile FakeProfile(const std::string& name, const AiTestSandbox& sandbox) {
  DesktopProcessProfile profile;
  profile.ProcessName = name;
  profile.Launcher = sandbox.Bin() + "/" + name + "-launch";
  profile.PollInterval = 20ms;
  // Must stay below the 2 seconds the test gives Quit, or the forced kill would not come before
  // that limit runs out.
  profile.QuitGrace = 1s;
  return profile;
}

TEST(ClaudeDesktopProcess, FindsQuitsAndStartsTheFakeDesktop) {
  AiTestSandbox sandbox;
  // The search covers the whole process table, so a fixed name could match a process of another
  // test run.
  const std::string name = Testing::UniqueProcessName();
  const ClaudeDesktopProcess desktop(FakeProfile(name, sandbox));
  EXPECT_FALSE(desktop.IsRunning());
  // The folder decides, not the file name: /usr/bin/claude-desktop is rejected although the
  // program is called claude-desktop. An executable path that could not be determined is rejected
  // too.
  EXPECT_TRUE(desktop.IsDesktopExecutable("/usr/lib/claude-desktop/claude-desktop"));
  EXPECT_FALSE(desktop.IsDesktopExecutable("/usr/bin/claude-desktop"));
  EXPECT_FALSE(desktop.IsDesktopExecutable(std::nullopt));

  {
    // Each fake lives in its own block, so it is gone before the next check that counts or looks
    // for running processes.
    Testing::FakeDesktopProcess polite(sandbox, name, false);
    const auto running = desktop.FindRunning();
    ASSERT_EQ(running.size(), 1u);
    // Comparing the id shows that the match is the started process itself.
    EXPECT_EQ(running[0].Id, polite.Id());
    EXPECT_TRUE(desktop.Quit(2s));
    EXPECT_TRUE(polite.Ended());
  }
  {
    // Ignores SIGTERM: ended by the SIGKILL after the grace period.
    Testing::FakeDesktopProcess stubborn(sandbox, name, true);
    EXPECT_TRUE(desktop.IsRunning());
    // SIGTERM has no effect here, so Quit spends the 1 second of grace and has about another
    // second left for the kill to take effect.
    EXPECT_TRUE(desktop.Quit(2s));
    EXPECT_TRUE(stubborn.Ended());
  }
  {
    // Same name, but not inside a claude-desktop folder: not Claude Desktop.
    const std::string exe = sandbox / name;
    fs::copy_file("/bin/sh", exe);
    UseCase::ProcessStartInfo info{exe,
                                   {"-c", "sleep 30"},
                                   std::nullopt,
                                   UseCase::StreamMode::Discard,
                                   UseCase::StreamMode::Discard,
                                   UseCase::StreamMode::Discard};
    auto other = UseCase::ChildProcess::Start(info);
    EXPECT_FALSE(desktop.IsRunning());
    // Quitting Claude Desktop leaves a program that only shares its name alone.
    EXPECT_TRUE(desktop.Quit(200ms));
    // false means the wait ran out with the program still alive, which is the proof that Quit did
    // not signal it.
    EXPECT_FALSE(other->WaitForExit(std::chrono::steady_clock::now() + 300ms));
  }

  std::string error;
  // The launcher has not been written yet, so the start fails and the system's reason lands in
  // error.
  EXPECT_FALSE(desktop.TryStart(error));
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;
  AiTestSandbox::WriteScript(sandbox.Bin() + "/" + name + "-launch", "touch '" + (sandbox / "started") + "'");
  EXPECT_TRUE(desktop.TryStart(error));
  // error still held the message of the failed attempt, so a successful start has to clear it.
  EXPECT_EQ(error, "");
  // TryStart may return before the launcher has run its touch, so the file is polled for up to 100
  // times 20 ms, about 2 seconds.
  for (int i = 0; i < 100 && !fs::exists(sandbox / "started"); ++i) std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(fs::exists(sandbox / "started"));
}

}  // namespace
}  // namespace Ruvex::Gui::AiIntegration
