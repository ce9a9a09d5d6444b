// How the part-wise fuzz targets take their input apart.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include "Ruvex.Excel/Formats/ZipArchive.h"
#include "fuzz/FuzzInput.h"

namespace Ruvex::Fuzz {
namespace {

using Parts = std::vector<std::pair<std::string, std::string>>;

// Puts the separator between neighbouring parts. Comparing addresses with the first element keeps
// the separator after an empty first part: {"", "x"} gives the separator and then "x", though
// nothing had been joined yet.
std::string Joined(std::initializer_list<std::string> parts) {
  std::string joined;
  for (const std::string& part : parts) {
    if (!joined.empty() || &part != parts.begin()) joined += PackageParts::Separator;
    joined += part;
  }
  return joined;
}

TEST(PackageParts, SplitKeepsNamedPartsOnly) {
  struct Case {
    std::string input;
    Parts expected;
  };
  // The first line feed ends the name and later ones stay content, so "b/c.bin" keeps the line
  // feed between its two bytes. A part is dropped when it has no line feed, an empty name or a
  // 513-character name; empty content is kept.
  const std::vector<Case> cases = {
      {"", {}},
      {"a.xml\n<a/>", {{"a.xml", "<a/>"}}},
      {Joined({"a.xml\n<a/>", "no line feed", "\nnameless", "b/c.bin\n\x01\n\x02"}),
       {{"a.xml", "<a/>"}, {"b/c.bin", "\x01\n\x02"}}},
      {Joined({"empty\n", "x\ny"}), {{"empty", ""}, {"x", "y"}}},
      {std::string(513, 'n') + "\nlong name", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(PackageParts::Split(c.input), c.expected);
  }
}

// Of two parts with one name the first wins: three parts go in, two entries come out, and "a.xml"
// reads "first".
TEST(PackageParts, ZipLeavesOutRepeatedNames) {
  const std::string zipped = PackageParts::Zip(Joined({"a.xml\nfirst", "a.xml\nsecond", "b.xml\nb"}));
  const auto archive = Excel::Formats::ZipArchive::FromBytes(std::make_shared<const std::string>(zipped));
  ASSERT_EQ(archive->Entries().size(), 2u);
  EXPECT_EQ(archive->ReadAll(*archive->FindExact("a.xml"), 100), "first");
  EXPECT_EQ(archive->ReadAll(*archive->FindExact("b.xml"), 100), "b");
}

// Input that starts with the eight signature bytes comes back unzipped and unchanged; other parts
// become a zip, which begins with "PK".
TEST(PackageParts, CompoundFilesPassAsTheyAre) {
  const std::string compound = std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + "rest";
  EXPECT_EQ(PackageParts::Workbook(compound), compound);
  EXPECT_EQ(PackageParts::Workbook("a.xml\n<a/>").substr(0, 2), "PK");
}

// A seed that cannot be opened gives an empty string here rather than an error.
std::string SeedBytes(const std::string& name) {
  std::ifstream in(std::string(RUVEX_FUZZ_DIR) + "/corpus/ExcelReader/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A protected book given stream by stream is the book: its FILEPASS data go
// back behind the BOF, its EncryptionInfo and EncryptedPackage into the root.
TEST(CompoundParts, AProtectedBookGivenStreamByStreamReadsAsTheBook) {
  for (const std::string name : {"protected_cryptoapi.xls", "protected_rc4.xls", "protected_agile.xlsx"}) {
    SCOPED_TRACE(name);
    const auto file = CompoundParts::File(SeedBytes(name + ".cfbparts"));
    ASSERT_TRUE(file);
    const MemoryFile parts(*file), whole(SeedBytes(name));
    EXPECT_EQ(Excel::ExcelReader::ReadSheetNames(parts.Path(), "password"),
              Excel::ExcelReader::ReadSheetNames(whole.Path(), "password"));
  }
  // Stream names that differ only in case count as the same name, so this input yields no file.
  EXPECT_FALSE(CompoundParts::File(std::string(CompoundParts::Mode) + Joined({"Same\n1", "SAME\n2"})));
  EXPECT_EQ(WholeFile("PK\x03\x04"), std::string("PK\x03\x04"));
}

}  // namespace
}  // namespace Ruvex::Fuzz
