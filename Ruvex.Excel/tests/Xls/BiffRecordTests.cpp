/*
 * Feeds hand-built byte streams to the record reader, the shared-string table and the record
 * repair, and checks what comes out or what is thrown. Streams are put together with the builder's
 * Rec, Bof and Eof. The reader tests mostly compare whole lists of record ids through Sids. The
 * string tests pull one record with its continuations from a reader and hand it to
 * XlsSharedStrings::Read. The repair test changes a stream and then reads it back through the same
 * reader.
 */
#include <gtest/gtest.h>

#include "Ruvex.Excel/Xls/Records/BiffFragments.h"
#include "Ruvex.Excel/Xls/Records/BiffRecordReader.h"
#include "Ruvex.Excel/Xls/Records/XlsRecordRepair.h"
#include "Ruvex.Excel/Xls/Records/XlsSharedStrings.h"
#include "Ruvex.Excel/tests/Xls/BiffTestBuilder.h"

namespace Ruvex::Excel::Xls {
namespace {

using namespace Testing;

// Runs the reader to the end and keeps just the ids. An exception from Next passes straight
// through, which is why the tests can wrap a Sids call in EXPECT_THROW.
std::vector<std::uint16_t> Sids(const std::string& stream, BiffRecordReader::Filter filter = {}) {
  BiffRecordReader reader(stream, std::move(filter));
  BiffRecord r;
  std::vector<std::uint16_t> out;
  while (reader.Next(r)) out.push_back(r.Sid);
  return out;
}

TEST(BiffRecordReaderTests, ContinueRecordsTravelWithTheRecordTheyContinue) {
  // Three CONTINUE records follow the 0x00FC one, so a single Next must gather all of them: "ab" +
  // "cd" + "e" + "x" joins to "abcdex", and the next call gives the EOF.
  const std::string s =
      Bof(0x0005) + Rec(0x00FC, "ab") + Rec(0x003C, "cd") + Rec(0x003C, "e") + Rec(0x003C, "x") + Eof();
  BiffRecordReader reader(s);
  BiffRecord r;
  ASSERT_TRUE(reader.Next(r));
  ASSERT_TRUE(reader.Next(r));
  EXPECT_EQ(r.Sid, 0x00FC);
  ASSERT_EQ(r.Continues.size(), 3u);
  EXPECT_EQ(r.Joined(), "abcdex");
  ASSERT_TRUE(reader.Next(r));
  EXPECT_EQ(r.Sid, 0x000A);
  EXPECT_FALSE(reader.Next(r));
  // A CONTINUE with nothing before it to continue is no record.
  EXPECT_EQ(Sids(Bof(0x0005) + Rec(0x003C, "zz") + Eof()), (std::vector<std::uint16_t>{0x0809, 0x000A}));
}

TEST(BiffRecordReaderTests, BrokenLengthsFailAndWhatFollowsATopLevelEofIsPassedOn) {
  // The header announces 100 bytes and 5 follow.
  const std::string past = Bof(0x0005) + U16(0x0203) + U16(100) + "short";
  EXPECT_THROW(Sids(past), XlsRecordException);
  // The length of a CONTINUE is checked as well: 50 bytes are announced and one is there, although
  // the record it continues is whole.
  const std::string continuedPast = Bof(0x0005) + Rec(0x00FC, "ab") + U16(0x003C) + U16(50) + "x";
  EXPECT_THROW(Sids(continuedPast), XlsRecordException);
  // All 9,000 bytes are present here, so the throw comes from the size itself and not from a
  // missing tail.
  const std::string tooLong = Bof(0x0005) + U16(0x0203) + U16(9000) + std::string(9000, '\0');
  EXPECT_THROW(Sids(tooLong), XlsRecordException);
  // Sector padding with a lying length ends the stream after a top-level EOF.
  EXPECT_EQ(Sids(Bof(0x0005) + Eof() + U16(0x1234) + U16(0xFFFF) + "zz"), (std::vector<std::uint16_t>{0x0809, 0x000A}));
  // Three zero bytes are too few for a four-byte record header, so they end the stream quietly and
  // the two BOF and EOF pairs remain.
  EXPECT_EQ(Sids(Bof(0x0005) + Eof() + Bof(0x0010) + Eof() + std::string(3, '\0')).size(), 4u);
  // A record that is one is passed on, and the substreams after it are read.
  EXPECT_EQ(Sids(Bof(0x0005) + Eof() + Rec(0x1234, "zz") + Bof(0x0010) + Eof()),
            (std::vector<std::uint16_t>{0x0809, 0x000A, 0x1234, 0x0809, 0x000A}));
  auto none = [](std::uint16_t) { return false; };
  // The EOF passes the rejecting filter as the second record of the stream, and 0x1234 passes
  // because it follows a top-level EOF. The 0x0203 record has no such place and is dropped.
  EXPECT_EQ(Sids(Bof(0x0005) + Eof() + Rec(0x1234, "zz") + Rec(0x0203, "x"), none),
            (std::vector<std::uint16_t>{0x0809, 0x000A, 0x1234}));
}

TEST(BiffRecordReaderTests, TheFilterDropsRecordsButKeepsTheFraming) {
  const std::string s = Bof(0x0005) + Rec(0x0086, "") + Rec(0x0042, "xx") + Number(0, 0, 1) + Eof() + Bof(0x0010) +
                        Number(1, 1, 2) + Eof();
  auto none = [](std::uint16_t) { return false; };
  // First record, the second after a BOF, the third after WRITEPROT, and the one after a top-level EOF.
  EXPECT_EQ(Sids(s, none), (std::vector<std::uint16_t>{0x0809, 0x0086, 0x0042, 0x0809}));
  auto cells = [](std::uint16_t sid) { return sid != 0x0203; };
  EXPECT_EQ(Sids(s, cells), (std::vector<std::uint16_t>{0x0809, 0x0086, 0x0042, 0x000A, 0x0809, 0x000A}));
  // A broken length is kept (and so reported) even where the filter would drop it.
  const std::string broken = Bof(0x0005) + Eof() + Bof(0x0010) + WsBool(false) + U16(0x0203) + U16(40) + "x";
  EXPECT_THROW(Sids(broken, cells), XlsRecordException);
}

TEST(XlsSharedStringsTests, StringsSplitAcrossContinueRecordsChangeTheirWidth) {
  // "abc" + "déf" where the second half is stored in two bytes per character.
  std::string head = U32(3) + U32(3) + U16(6) + std::string(1, '\0') + "abc";
  // A continuation that starts inside a string opens with a width byte of its own. Six characters
  // were announced and three came before the break, so the 1 here makes the other three two bytes
  // wide.
  std::string cont = std::string(1, '\x01') + U16(u'd') + U16(0x00E9) + U16(u'f');
  // A rich string with a run: "xyz" with font 5 from position 1.
  cont += U16(3) + std::string(1, '\x08') + U16(1) + "xyz" + U16(1) + U16(5);
  // This CONTINUE starts between two strings, so there is no extra width byte: the length 2 comes
  // first, then the string's own flags.
  std::string cont2 = U16(2) + std::string(1, '\0') + "ok";
  const std::string s = Rec(0x00FC, head) + Rec(0x003C, cont) + Rec(0x003C, cont2);
  BiffRecordReader reader(s);
  BiffRecord r;
  ASSERT_TRUE(reader.Next(r));
  const XlsSharedStrings sst = XlsSharedStrings::Read(r);
  ASSERT_EQ(sst.Size(), 3u);
  // The expected text is UTF-8, where U+00E9 is C3 A9. The literal is broken before the "f"
  // because f is a hex digit and would otherwise be taken into the escape.
  EXPECT_EQ(sst.At(0).Text,
            "abcd\xC3\xA9"
            "f");
  EXPECT_EQ(sst.At(1).Text, "xyz");
  ASSERT_EQ(sst.At(1).Runs.size(), 1u);
  EXPECT_EQ(sst.At(1).Runs[0].Position, 1);
  EXPECT_EQ(sst.At(1).Runs[0].Font, 5);
  EXPECT_EQ(sst.At(2).Text, "ok");
  EXPECT_EQ(*sst.SharedText(2), "ok");
}

// A string longer than a cell holds itself is made one text for every cell
// that shows it; a shorter one is the cell's to copy.
TEST(XlsSharedStringsTests, LongStringsAreOneTextForAllTheirCells) {
  BiffRecord r;
  const std::string fits(Core::Model::Cell::InlineCapacity, 'f');
  const std::string past(Core::Model::Cell::InlineCapacity + 1, 'p');
  // The header gives 4 uses and 2 distinct strings. The table's size follows the strings, not the
  // uses.
  const std::string sst =
      Rec(0x00FC, U32(4) + U32(2) + U16(static_cast<std::uint16_t>(fits.size())) + std::string(1, '\0') + fits +
                      U16(static_cast<std::uint16_t>(past.size())) + std::string(1, '\0') + past);
  BiffRecordReader reader(sst);
  ASSERT_TRUE(reader.Next(r));
  const XlsSharedStrings table = XlsSharedStrings::Read(r);
  ASSERT_EQ(table.Size(), 2u);
  EXPECT_EQ(*table.SharedText(0), fits);
  EXPECT_EQ(*table.SharedText(1), past);
  // Comparing addresses shows that two calls hand out the same buffer; equal text alone would not
  // prove that.
  EXPECT_EQ((*table.SharedText(1)).data(), (*table.SharedText(1)).data());
  const XlsSharedStrings copy = table;
  // Copying the table must not copy the long text, so the copy points at the same characters.
  EXPECT_EQ((*copy.SharedText(1)).data(), (*table.SharedText(1)).data());
}

TEST(XlsSharedStringsTests, LyingCountsReadWhatIsThereOrFail) {
  BiffRecord r;
  // Both counts claim about four billion strings while one is stored. Running out of data between
  // strings ends the table without an error.
  const std::string huge = Rec(0x00FC, U32(0xFFFFFFFF) + U32(0xFFFFFFFF) + U16(1) + std::string(1, '\0') + "a");
  BiffRecordReader reader(huge);
  ASSERT_TRUE(reader.Next(r));
  EXPECT_EQ(XlsSharedStrings::Read(r).Size(), 1u);
  // Here the data ends inside a string, with 500 characters announced and 3 present, and that is
  // an error.
  const std::string past = Rec(0x00FC, U32(1) + U32(1) + U16(500) + std::string(1, '\0') + "abc");
  BiffRecordReader reader2(past);
  ASSERT_TRUE(reader2.Next(r));
  EXPECT_THROW(XlsSharedStrings::Read(r), XlsRecordException);
  // The flag 0x08 announces formatting runs of four bytes each. 9,000 runs would need 36,000
  // bytes, and nothing follows the "a".
  const std::string runs = Rec(0x00FC, U32(1) + U32(1) + U16(1) + std::string(1, '\x08') + U16(9000) + "a");
  BiffRecordReader reader3(runs);
  ASSERT_TRUE(reader3.Next(r));
  EXPECT_THROW(XlsSharedStrings::Read(r), XlsRecordException);
}

TEST(XlsRecordRepairTests, OnlyUnreadableFontObjAndInterfaceRecordsAreRenamed) {
  // Each repairable id appears in a readable and an unreadable form. The NUMBER has the wrong size
  // too, but its id is not one that is repaired, so it must keep its name.
  std::string s = Bof(0x0005) + Font(false) + Rec(0x0031, "bad font") + Rec(0x00E1, "xyz") + Rec(0x00E1, U16(1200)) +
                  Rec(0x005D, U16(0x15) + U16(0x12) + std::string(18, '\0') + U32(0)) + Rec(0x005D, "junk") +
                  Rec(0x0203, "too short number") + Eof();
  // Repair changes the stream in place and returns how many records it renamed. The low byte of
  // the id stays and the high byte becomes 0x7F, so 0x0031 turns into 0x7F31, and the framing
  // still reads as before.
  EXPECT_EQ(XlsRecordRepair::Repair(s), 3);
  EXPECT_EQ(Sids(s),
            (std::vector<std::uint16_t>{0x0809, 0x0031, 0x7F31, 0x7FE1, 0x00E1, 0x005D, 0x7F5D, 0x0203, 0x000A}));
  std::string clean = Bof(0x0005) + Font(true) + Eof();
  EXPECT_EQ(XlsRecordRepair::Repair(clean), 0);
  // Three bytes cannot hold even a record header.
  EXPECT_FALSE(XlsRecordRepair::CanConstruct(clean, 0, 3));
  // The BOF takes 4 + 16 = 20 bytes, so the FONT starts at offset 20. Taking away those 20 and the
  // 4 of the EOF leaves 25, the FONT's header and its 21-byte body.
  EXPECT_TRUE(XlsRecordRepair::CanConstruct(clean, 20, clean.size() - 24));
  EXPECT_TRUE(XlsRecordRepair::IsRecordFailure(std::make_exception_ptr(XlsRecordException("x"))));
  EXPECT_FALSE(XlsRecordRepair::IsRecordFailure(std::make_exception_ptr(std::runtime_error("x"))));
}

}  // namespace
}  // namespace Ruvex::Excel::Xls
