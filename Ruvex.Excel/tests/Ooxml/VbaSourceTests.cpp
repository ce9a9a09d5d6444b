/*
 * Checks how VBA modules are read, from the source of one module up to a whole project. Parse is
 * tried on single sources for the module kind and the lines that remain; Read is tried on a
 * project built in memory and on fixture files. The last test damages a real project at random and
 * accepts an exception or whatever can still be read.
 */
#include "Ruvex.Excel/Ooxml/VbaSource.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "Ruvex.Excel/Formats/ZipArchive.h"

#include "Ruvex.Excel/Formats/CompoundFile.h"
#include "Ruvex.Excel/tests/Formats/VbaTestBuilder.h"

namespace Ruvex::Excel {
namespace {

using Core::Model::VbaModuleKind;
using Lines = std::vector<std::string>;

TEST(VbaSourceTests, KindComesFromTheAttributeLines) {
  // VB_Base decides first: with it a module is a Document when VB_Exposed is true and otherwise a
  // Form. Without it, VB_Creatable = False makes a Class and the rest is Standard. Values compare
  // without case or trailing spaces, and the last of a repeated attribute counts, so True followed
  // by False gives a Form.
  const struct {
    const char* source;
    VbaModuleKind kind;
  } cases[] = {
      {"Attribute VB_Name = \"M\"\r\nSub A()\r\nEnd Sub", VbaModuleKind::Standard},
      {"Attribute VB_Name = \"C\"\r\nAttribute VB_Creatable = False\r\nx", VbaModuleKind::Class},
      {"Attribute VB_Base = \"0{00020820}\"\r\nAttribute VB_Exposed = True\r\nx", VbaModuleKind::Document},
      {"Attribute VB_Base = \"0{00020820}\"\r\nAttribute VB_Exposed = TRUE  \r\nx", VbaModuleKind::Document},
      {"Attribute VB_Base = \"0{C62A69F0}\"\r\nAttribute VB_Exposed = False\r\nx", VbaModuleKind::Form},
      {"Attribute VB_Base = \"0{C62A69F0}\"\r\nAttribute VB_Exposed = True\r\nAttribute VB_Exposed = False\r\nx",
       VbaModuleKind::Form},
      {"Attribute VB_Base = \"x\"\r\nAttribute VB_Creatable = True\r\nx", VbaModuleKind::Form},
  };
  for (const auto& c : cases) EXPECT_EQ(VbaSource::Parse("M", c.source).Kind(), c.kind) << c.source;
}

TEST(VbaSourceTests, LinesDropAttributesAndTrailingWhiteSpace) {
  // An unindented Attribute line goes even after code, as in the second case. Trailing white space
  // includes U+3000, but the same character in front is kept.
  const struct {
    const char* source;
    Lines lines;
  } cases[] = {
      {"Attribute VB_Name = \"M\"\r\nSub A()  \r\n  x = 1\r\nEnd Sub\r\n", {"Sub A()", "  x = 1", "End Sub"}},
      // An indented "Attribute" is code.
      {"  Attribute VB_Name = 1\nAttribute X", {"  Attribute VB_Name = 1"}},
      // Two trailing empty lines keep one.
      {"a\r\n\r\n", {"a", ""}},
      // A lone CR does not break a line; it is trimmed as white space at the end.
      {"a\rb\r\n", {"a\rb"}},
      {"", {}},
      {"\u3000x\u3000", {"\u3000x"}},
  };
  for (const auto& c : cases) EXPECT_EQ(VbaSource::Parse("M", c.source).Lines(), c.lines) << c.source;
}

TEST(VbaSourceTests, ReadSortsByNameIgnoringCaseAndDropsEmptyModules) {
  using namespace Formats::Testing;
  // ThisWorkbook holds attributes and a blank line but no code, so four modules go in and three
  // come out.
  const std::string project = BuildProject({
      {{"b", u"", "b"}, "Attribute VB_Name = \"b\"\r\nSub B()\r\nEnd Sub\r\n"},
      {{"A", u"", "A"}, "Attribute VB_Name = \"A\"\r\nSub A()\r\nEnd Sub\r\n"},
      {{"ThisWorkbook", u"", "ThisWorkbook", 0, false},
       "Attribute VB_Name = \"ThisWorkbook\"\r\nAttribute VB_Base = \"0{00020819}\"\r\n"
       "Attribute VB_Exposed = True\r\n\r\n"},
      {{"a2", u"", "a2"}, "Attribute VB_Name = \"a2\"\r\nAttribute VB_Creatable = False\r\nPublic X\r\n"},
  });
  const auto modules = VbaSource::Read(project);
  ASSERT_EQ(modules.size(), 3u);
  EXPECT_EQ(modules[0].Name(), "A");
  EXPECT_EQ(modules[1].Name(), "a2");
  EXPECT_EQ(modules[1].Kind(), VbaModuleKind::Class);
  EXPECT_EQ(modules[2].Name(), "b");
  EXPECT_EQ(modules[2].Lines(), (Lines{"Sub B()", "End Sub"}));
}

}  // namespace
}  // namespace Ruvex::Excel

namespace Ruvex::Excel {
namespace {

// The entry must exist in the archive, as the result of FindExact is dereferenced at once. Binary
// mode keeps line-end bytes as they are.
std::string FixtureEntry(const std::string& fixture, const std::string& entry) {
  std::ifstream in(std::string(RUVEX_FIXTURES_DIR) + "/" + fixture, std::ios::binary);
  auto bytes =
      std::make_shared<const std::string>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  auto archive = Formats::ZipArchive::FromBytes(bytes);
  return archive->ReadAll(*archive->FindExact(entry), 1 << 24);
}

TEST(VbaSourceTests, FindsTheProjectInALegacyMacroStorage) {
  std::ifstream in(std::string(RUVEX_FIXTURES_DIR) + "/vba_legacy_storage.cfb", std::ios::binary);
  const auto modules = VbaSource::Read(std::string(std::istreambuf_iterator<char>(in), {}));
  ASSERT_EQ(modules.size(), 4u);
  EXPECT_EQ(modules[2].Name(), "Module1");
}

// Damaged projects fail with an exception or read what is left; the
// sanitizers catch any read outside the input.
TEST(VbaSourceTests, SurvivesRandomDamageToARealProject) {
  const std::string project = FixtureEntry("macros.xlsm", "xl/vbaProject.bin");
  // Shows first that the undamaged project reads; otherwise the loop could pass on input that
  // fails in each round.
  ASSERT_EQ(VbaSource::Read(project).size(), 4u);
  std::mt19937 rng(11);
  for (int round = 0; round < 400; ++round) {
    std::string bytes = project;
    const int flips = 1 + static_cast<int>(rng() % 8);
    // The first 512 bytes, the header of a compound file, stay whole so that the damage reaches
    // what lies behind them. The project must be longer than that for the modulo to work.
    for (int k = 0; k < flips; ++k) bytes[512 + rng() % (bytes.size() - 512)] = static_cast<char>(rng());
    try {
      VbaSource::Read(bytes);
    } catch (const std::exception&) {
    }
  }
}

}  // namespace
}  // namespace Ruvex::Excel
