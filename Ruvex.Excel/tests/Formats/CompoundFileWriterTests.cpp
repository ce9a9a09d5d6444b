/*
 * Writes CfbNode trees with CompoundFileWriter and reads them back through CompoundFile and
 * CfbNode::FromFile, mostly comparing the trees with ExpectSameTree. Where the layout matters, the
 * tree that was read is written again and must give identical bytes. The remaining tests cover
 * what is refused: by the writer, trees or options it cannot store; by FromFile, storages nested
 * too deeply and streams too large together for the available memory.
 */
#include "Ruvex.Excel/Formats/CompoundFileWriter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Ruvex.Core/Common/MemoryGuard.h"
#include "Ruvex.Excel/Formats/CfbNode.h"
#include "Ruvex.Excel/Formats/CompoundFile.h"
#include "Ruvex.Excel/Formats/LittleEndian.h"
#include "Ruvex.Excel/tests/ReaderTestSupport.h"

namespace Ruvex::Excel::Formats {
namespace {

// The i / 251 term shifts the sequence, which would otherwise repeat every 256 bytes and make
// neighbouring sectors equal; sectors written in the wrong order therefore show.
std::string WriterPattern(std::size_t n, int seed) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + seed * 7 + i / 251) & 0xFF);
  return s;
}

// A file that cannot be opened gives an empty string rather than an error here.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// Two trees hold the same entries: names, kinds, bytes and class ids, each
// storage's children compared as sets (the order of a read file is the
// directory's).
void ExpectSameTree(const CfbNode& expected, const CfbNode& actual, const std::string& where = "") {
  EXPECT_EQ(expected.IsStorage, actual.IsStorage) << where;
  EXPECT_EQ(expected.Clsid, actual.Clsid) << where;
  if (!expected.IsStorage) {
    // EXPECT_TRUE with the sizes, since EXPECT_EQ would print both streams, which can be megabytes
    // long.
    EXPECT_TRUE(expected.Data == actual.Data) << where << ": " << expected.Data.size() << " vs " << actual.Data.size();
    return;
  }
  // With equal counts and unique names, finding every expected child also rules out extra ones. A
  // failed ASSERT leaves only this call, so the caller goes on with the next sibling.
  ASSERT_EQ(expected.Children.size(), actual.Children.size()) << where;
  for (const CfbNode& child : expected.Children) {
    const CfbNode* other = actual.Find(child.Name);
    ASSERT_NE(other, nullptr) << where << "/" << child.Name;
    ExpectSameTree(child, *other, where + "/" + child.Name);
  }
}

// The caller's size decides how many sectors the file needs; the rest of the tree covers small,
// empty and nested entries.
CfbNode SampleTree(std::size_t bigStream) {
  CfbNode root = CfbNode::Storage("Root Entry");
  root.Clsid[0] = 0x20;
  root.Clsid[1] = 0x08;
  root.PutStream("Workbook", WriterPattern(bigStream, 1));
  root.PutStream("\x05SummaryInformation", WriterPattern(300, 2));
  root.PutStream("Empty", "");
  // This stream and the next sit on either side of the cutoff: 4096 bytes go to regular sectors,
  // 4095 to the mini stream.
  root.PutStream("Exactly4096", WriterPattern(4096, 3));
  root.PutStream("Just under", WriterPattern(4095, 4));
  CfbNode vba = CfbNode::Storage("_VBA_PROJECT_CUR");
  // ExpectSameTree does not compare these two fields; only the byte comparison of a second write
  // can show that reading lost one.
  vba.StateBits = 7;
  vba.Created = 0x01D9000000000000ull;
  vba.PutStream("PROJECT", WriterPattern(900, 5));
  CfbNode inner = CfbNode::Storage("VBA");
  // Lengths run from 1 to 401 bytes in steps of 50, so the modules take different numbers of mini
  // sectors.
  for (int k = 0; k < 9; ++k) inner.PutStream("Module" + std::to_string(k), WriterPattern(50 * k + 1, 10 + k));
  // push_back copies the node, so each storage has to be complete before it is added to its
  // parent.
  vba.Children.push_back(inner);
  root.Children.push_back(vba);
  return root;
}

TEST(CompoundFileWriterTests, WrittenFilesReadBackEntryForEntry) {
  struct Case {
    const char* name;
    std::uint16_t major;
    std::size_t bigStream;
  } cases[] = {
      {"version 3", 3, 70000},
      {"version 4", 4, 70000},
      // More than 109 FAT sectors of 512 bytes: the DIFAT is needed.
      {"version 3 with a DIFAT", 3, 8u << 20},
  };
  for (const auto& c : cases) {
    const CfbNode tree = SampleTree(c.bigStream);
    const std::string bytes = CompoundFileWriter::Write(tree, {c.major});
    EXPECT_TRUE(CompoundFile::HasValidHeader(bytes)) << c.name;
    EXPECT_EQ(LoadU16(bytes, 26), c.major) << c.name;
    auto file = CompoundFile::Read(bytes);
    ExpectSameTree(tree, CfbNode::FromFile(*file), c.name);
    // The layout depends on the tree alone: a second round comes out the same.
    EXPECT_TRUE(CompoundFileWriter::Write(CfbNode::FromFile(*file), {c.major}) == bytes) << c.name;
  }
  // Offset 72 of the header counts the DIFAT sectors. The 8 MB stream alone takes 16384 sectors of
  // 512 bytes, and at 128 entries each that means 128 FAT sectors, more than the 109 the header
  // can list.
  EXPECT_GT(LoadU32(CompoundFileWriter::Write(SampleTree(8u << 20)), 72), 0u) << "DIFAT sectors";
}

TEST(CompoundFileWriterTests, AFileOfAnotherWriterKeepsItsStreamsAndStorages) {
  for (const char* name : {"legacy.xls", "protected_rc4.xls", "protected_standard.xlsx", "vba_legacy_storage.cfb"}) {
    const std::string original = ReadFile(Excel::Testing::Fixture(name));
    auto source = CompoundFile::Read(original);
    const CfbNode tree = CfbNode::FromFile(*source);
    const std::string rewritten = CompoundFileWriter::Write(tree);
    // Trees are compared, not bytes, because another writer may arrange the same entries
    // differently.
    ExpectSameTree(tree, CfbNode::FromFile(*CompoundFile::Read(rewritten)), name);
  }
}

TEST(CompoundFileWriterTests, ReplacingAStreamLeavesTheOthers) {
  auto source = CompoundFile::Read(CompoundFileWriter::Write(SampleTree(10000)));
  CfbNode tree = CfbNode::FromFile(*source);
  // Going from 10000 bytes to 9 also moves the stream from regular sectors to the mini stream.
  tree.PutStream("Workbook", "short now");
  EXPECT_TRUE(tree.Remove("Empty"));
  // Removing a name that is no longer there reports false and does not throw.
  EXPECT_FALSE(tree.Remove("Empty"));
  auto file = CompoundFile::Read(CompoundFileWriter::Write(tree));
  EXPECT_EQ(file->ReadStream(*file->Find(file->Root(), "Workbook")), "short now");
  EXPECT_EQ(file->Find(file->Root(), "Empty"), nullptr);
  ExpectSameTree(tree, CfbNode::FromFile(*file));
}

TEST(CompoundFileWriterTests, RefusesTreesTheFormatCannotHold) {
  const auto refused = [](CfbNode root) { EXPECT_THROW(CompoundFileWriter::Write(root), CompoundFileLayoutException); };
  CfbNode root = CfbNode::Storage("Root Entry");
  root.PutStream("Same", "1");
  // The writer compares sibling names without regard to case, although the reader's Find tells
  // them apart.
  root.PutStream("SAME", "2");
  refused(root);
  CfbNode longName = CfbNode::Storage("Root Entry");
  // One unit above the 32 that a directory entry's name field can hold.
  longName.PutStream(std::string(33, 'n'), "x");
  refused(longName);
  // A stream as root or an unsupported version is a wrong argument, reported by another exception
  // type than a tree that does not fit the format.
  EXPECT_THROW(CompoundFileWriter::Write(CfbNode::Stream("Root Entry", "x")), std::invalid_argument);
  EXPECT_THROW(CompoundFileWriter::Write(CfbNode::Storage("Root Entry"), {5}), std::invalid_argument);
}

// What the reader gives back is written back: names the format forbids but
// files hold, the empty name, and 32 units that leave no room for the
// terminator; the same bytes come out of a second round.
TEST(CompoundFileWriterTests, NamesTheReaderGivesAreWrittenAsTheyWere) {
  CfbNode root = CfbNode::Storage("Root Entry");
  // The last name is 36 bytes of UTF-8 but 32 UTF-16 units, so it passes only if the limit is
  // counted in units.
  const std::string names[] = {"a/b",
                               "back\\slash",
                               "c:d!",
                               "",
                               std::string(32, 'n'),
                               "\x01Ole",
                               "\xE6\x97\xA5\xE6\x9C\xAC" + std::string(30, 'x')};
  // Each stream contains its own name, so data attached to the wrong entry is noticed.
  for (const std::string& name : names) root.PutStream(name, "data of " + name);
  const std::string bytes = CompoundFileWriter::Write(root);
  const auto file = CompoundFile::Read(bytes);
  for (const std::string& name : names) {
    const CfbEntry* entry = file->Find(file->Root(), name);
    ASSERT_NE(entry, nullptr) << '"' << name << '"';
    EXPECT_EQ(file->ReadStream(*entry), "data of " + name);
  }
  ExpectSameTree(root, CfbNode::FromFile(*file));
  EXPECT_TRUE(CompoundFileWriter::Write(CfbNode::FromFile(*file)) == bytes);
}

TEST(CompoundFileWriterTests, ReadingRefusesStoragesNestedBeyondTheLimit) {
  CfbNode root = CfbNode::Storage("Root Entry");
  CfbNode* at = &root;
  // Runs MaxDepth + 1 times, which puts the innermost storage one level past the limit.
  for (int depth = 0; depth <= CfbNode::MaxDepth; ++depth) {
    at->Children.push_back(CfbNode::Storage("S"));
    // The pointer stays valid because nothing is added to an outer Children vector once the loop
    // has moved inward.
    at = &at->Children.back();
  }
  // Neither writing nor opening the file may throw here; the depth limit is expected from FromFile
  // alone.
  auto file = CompoundFile::Read(CompoundFileWriter::Write(root));
  EXPECT_THROW(CfbNode::FromFile(*file), CompoundFileException);
}

TEST(CompoundFileWriterTests, ReadingChecksAllStreamsTogetherAgainstTheMemory) {
  // Streams of a hostile file may share their sectors: each fits, all do not.
  CfbNode root = CfbNode::Storage("Root Entry");
  root.PutStream("One", WriterPattern(6000, 1));
  root.PutStream("Two", WriterPattern(6000, 2));
  auto file = CompoundFile::Read(CompoundFileWriter::Write(root));
  // Set only after the file has been opened, so that FromFile is what meets the limit. Beyond the
  // 64 MB there is room for 8000 bytes: one stream of 6000 fits, both with 12000 do not.
  Core::Common::MemoryGuard::AvailableOverride room((64ull << 20) + 8000);
  EXPECT_THROW(CfbNode::FromFile(*file), Core::Common::InsufficientMemoryException);
}

}  // namespace
}  // namespace Ruvex::Excel::Formats
