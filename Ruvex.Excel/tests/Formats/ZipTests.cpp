/*
 * Builds archives with ZipWriter, in memory or through a temporary file, and reads them back with
 * ZipArchive, also asking the system's unzip for a second opinion where it is installed. Damage is
 * made by editing the bytes of a finished archive at known header offsets, then reopening it and
 * expecting InvalidDataException. An archive is complete only after Finish, and a file sink shows
 * its target only after Commit.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "Ruvex.Excel/Formats/FormatErrors.h"
#include "Ruvex.Excel/Formats/ZipArchive.h"
#include "Ruvex.Excel/Formats/ZipSink.h"
#include "Ruvex.Excel/Formats/ZipWriter.h"

namespace Ruvex::Excel::Formats {
namespace {

namespace fs = std::filesystem;

// The generator's sequence is fixed by the C++ standard, so a given seed yields the same bytes on
// each run. Such data hardly compresses, which keeps the deflated stream about as long as the
// input.
std::string Noise(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(rng());
  return s;
}

// Throws on a missing name, so the test fails with a message instead of dereferencing null. The
// limit of 1 GiB is far above any entry made here.
std::string ReadEntry(const ZipArchive& zip, std::string_view name) {
  const ZipEntryInfo* e = zip.FindExact(name);
  if (!e) throw std::runtime_error("missing " + std::string(name));
  return zip.ReadAll(*e, 1 << 30);
}

// The process id keeps parallel test processes apart, and rand() separates directories within one
// process. The destructor deletes the whole tree, so declare it before the sinks and streams that
// use it.
struct TempDir {
  fs::path path;
  TempDir() {
    path = fs::temp_directory_path() / ("ruvex-zip-" + std::to_string(::getpid()) + "-" + std::to_string(rand()));
    fs::create_directories(path);
  }
  ~TempDir() { fs::remove_all(path); }
};

// Passes when unzip is not installed, so true does not prove that the check ran. The path is
// wrapped in single quotes for the shell and must not contain one itself.
bool UnzipTestPasses(const fs::path& file) {
  if (!fs::exists("/usr/bin/unzip")) return true;
  std::string cmd = "/usr/bin/unzip -tqq '" + file.string() + "' >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

TEST(ZipTests, WriterRoundTripsThroughReaderAndUnzip) {
  const std::string text(200000, 'x');
  const std::string noise = Noise(70000, 1);
  TempDir dir;
  fs::path target = dir.path / "out.zip";
  {
    TemporaryFileSink sink(target.string());
    ZipWriter zip(sink);
    zip.AddEntry("[Content_Types].xml", "<Types/>");
    zip.AddEntry("xl/worksheets/sheet1.xml", text);
    zip.AddEntry("media/noise.bin", noise, ZipMethod::Store);
    zip.BeginEntry("streamed.txt");
    for (int i = 0; i < 1000; ++i) zip.Write("line " + std::to_string(i) + "\n");
    zip.EndEntry();
    zip.AddEntry("empty", "");
    // This entry is left open on purpose: Finish has to close it, and the later read of its
    // content shows that it did.
    zip.BeginEntry("large-announced.bin", ZipMethod::Deflate, true);
    zip.Write(noise);
    zip.Finish();
    // Finish completes the archive but does not publish it; the target name appears only with
    // Commit.
    EXPECT_FALSE(fs::exists(target));
    sink.Commit();
  }
  ASSERT_TRUE(fs::exists(target));
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_TRUE(UnzipTestPasses(target));
  std::ifstream in(target, std::ios::binary);
  auto bytes = std::make_shared<std::string>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  auto zip = ZipArchive::FromBytes(bytes);
  ASSERT_EQ(zip->Entries().size(), 6u);
  EXPECT_EQ(ReadEntry(*zip, "xl/worksheets/sheet1.xml"), text);
  EXPECT_EQ(ReadEntry(*zip, "media/noise.bin"), noise);
  EXPECT_EQ(ReadEntry(*zip, "empty"), "");
  EXPECT_EQ(ReadEntry(*zip, "large-announced.bin"), noise);
  EXPECT_EQ(ReadEntry(*zip, "streamed.txt").substr(0, 14), "line 0\nline 1\n");
  EXPECT_NE(zip->FindIgnoringCase("XL/Worksheets/SHEET1.xml"), nullptr);
  EXPECT_EQ(zip->FindExact("XL/Worksheets/SHEET1.xml"), nullptr);
}

TEST(ZipTests, ManyEntriesUseZip64EndRecords) {
  StringSink sink;
  ZipWriter zip(sink);
  // More than 65535, the largest count that the 16-bit field of the classic end record can hold.
  const int count = 70000;
  for (int i = 0; i < count; ++i) zip.AddEntry("f" + std::to_string(i), std::to_string(i), ZipMethod::Store);
  zip.Finish();
  auto bytes = std::make_shared<std::string>(sink.Take());
  auto archive = ZipArchive::FromBytes(bytes);
  ASSERT_EQ(archive->Entries().size(), static_cast<std::size_t>(count));
  EXPECT_EQ(ReadEntry(*archive, "f69999"), "69999");
  TempDir dir;
  fs::path file = dir.path / "many.zip";
  // The temporary stream is destroyed at the end of the statement, so the file is flushed and
  // closed before unzip opens it.
  std::ofstream(file, std::ios::binary) << *bytes;
  EXPECT_TRUE(UnzipTestPasses(file));
}

TEST(ZipTests, TemporarySinkNeverOverwritesAndCleansUp) {
  TempDir dir;
  fs::path target = dir.path / "exists.zip";
  std::ofstream(target) << "keep";
  const auto names = [&] {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(dir.path)) found.push_back(e.path().filename().string());
    return found;
  };
  {
    TemporaryFileSink sink(target.string());
    ZipWriter zip(sink);
    zip.AddEntry("a", "b");
    zip.Finish();
    // While written, the file has no name: a process killed now leaves nothing.
    EXPECT_EQ(names(), std::vector<std::string>{"exists.zip"});
    // Commit refuses a target that already exists, and leaving the scope must then discard the
    // unpublished data.
    EXPECT_THROW(sink.Commit(), std::system_error);
  }
  EXPECT_EQ(names(), std::vector<std::string>{"exists.zip"});
  std::ifstream in(target);
  std::string kept;
  in >> kept;
  EXPECT_EQ(kept, "keep");
  StringSink s;
  ZipWriter w(s);
  w.AddEntry("a", "1");
  EXPECT_THROW(w.AddEntry("a", "2"), std::invalid_argument);
}

TEST(ZipTests, DamagedOrOversizedEntriesAreInvalidData) {
  StringSink sink;
  ZipWriter w(sink);
  const std::string noise = Noise(50000, 3);
  w.AddEntry("big", std::string(1 << 20, 'a'));
  w.AddEntry("noise", noise);
  w.Finish();
  auto good = std::make_shared<std::string>(sink.Take());
  auto zip = ZipArchive::FromBytes(good);
  // The entry inflates to 1 MiB, so a limit of 1000 bytes is exceeded by an otherwise valid entry.
  EXPECT_THROW(zip->ReadAll(*zip->FindExact("big"), 1000), InvalidDataException);
  char buf[4096];
  // Either Open or a later Read may throw; the block accepts both.
  EXPECT_THROW(
      {
        auto reader = zip->Open(*zip->FindExact("big"), 5000);
        while (reader->Read(buf, sizeof buf) > 0) {
        }
      },
      InvalidDataException);

  // Flip bytes in the middle of the deflated noise: bad data or a bad checksum.
  auto damaged = std::make_shared<std::string>(*good);
  // The first match is the name in the entry's local header, as its data follows the name.
  // Skipping the 5 letters and 10000 more bytes lands well inside the roughly 50000 bytes of
  // deflated noise.
  std::size_t at = damaged->find("noise") + 5 + 10000;
  for (int k = 0; k < 64; ++k) (*damaged)[at + k] ^= 0x5A;
  auto broken = ZipArchive::FromBytes(damaged);
  EXPECT_THROW(broken->ReadAll(*broken->FindExact("noise"), 1 << 20), InvalidDataException);

  // Neither input has an end record: one is a bare local header signature, the other an archive
  // cut in half, and the central directory sits at the end.
  EXPECT_THROW(ZipArchive::FromBytes(std::make_shared<std::string>("PK\3\4x")), InvalidDataException);
  EXPECT_THROW(ZipArchive::FromBytes(std::make_shared<std::string>(good->substr(0, good->size() / 2))),
               InvalidDataException);
}

std::string ReadThrough(ByteSource& source) {
  std::string bytes;
  char buf[1000];  // small reads: output and input run out at every kind of boundary
  for (std::size_t n; (n = source.Read(buf, sizeof buf)) > 0;) bytes.append(buf, n);
  return bytes;
}

// The archive with the central directory's CRC of the entry named `name` changed.
std::shared_ptr<std::string> WithCrcFlipped(const std::string& zip, const std::string& name) {
  auto bytes = std::make_shared<std::string>(zip);
  for (std::size_t at = 0; (at = bytes->find(name, at)) != std::string::npos; at += name.size()) {
    // A central directory header has 46 fixed bytes before the name, with the CRC at offset 16.
    // Checking the signature there skips the name's copy in the local header, whose CRC stays as
    // it was.
    if (at >= 46 && bytes->compare(at - 46, 4, "PK\1\2") == 0) (*bytes)[at - 46 + 16] ^= 1;
  }
  return bytes;
}

TEST(ZipTests, DeflatedEntriesCopyAsStoredAndAreCheckedOnTheWay) {
  const std::string text = [] {
    std::string t;
    for (int i = 0; i < 20000; ++i) t += "<c r=\"A" + std::to_string(i) + "\"><v>" + std::to_string(i * 7) + "</v></c>";
    return t;
  }();
  const std::string noise = Noise(40000, 5);
  StringSink sink;
  {
    ZipWriter w(sink, ZipWriter::DosEpoch, 6);
    w.AddEntry("xl/worksheets/sheet1.xml", text);
    w.AddEntry("noise.bin", noise);
    w.AddEntry("stored.bin", noise, ZipMethod::Store);
    w.AddEntry("empty", "");
    w.Finish();
  }
  auto source = ZipArchive::FromBytes(std::make_shared<std::string>(sink.Take()));
  EXPECT_FALSE(source->FindExact("stored.bin")->PlainDeflate);
  for (const char* name : {"xl/worksheets/sheet1.xml", "noise.bin", "empty"}) {
    const ZipEntryInfo& e = *source->FindExact(name);
    ASSERT_TRUE(e.PlainDeflate) << name;
    auto reader = source->Open(e);
    EXPECT_EQ(ReadThrough(*reader), name == std::string("noise.bin") ? noise
                                    : name == std::string("empty")   ? ""
                                                                     : text);
  }

  StringSink copySink;
  {
    ZipWriter copy(copySink, ZipWriter::DosEpoch, 1);
    for (const ZipEntryInfo& e : source->Entries()) {
      // Leaves out stored.bin, which is why the copy has three entries instead of four.
      if (!e.PlainDeflate) continue;
      // The compressed bytes are passed on as they are, so CRC and both sizes must come from the
      // source's directory. The last argument carries the Unix mode in its upper 16 bits: a
      // regular file with permissions 0600.
      copy.CopyDeflatedEntry(e.Name, e.Crc, e.Size, e.CompressedSize, *source->OpenCompressed(e), 0100600u << 16);
    }
    copy.Finish();
  }
  const std::string copied = copySink.Take();
  auto copy = ZipArchive::FromBytes(std::make_shared<std::string>(copied));
  ASSERT_EQ(copy->Entries().size(), 3u);
  EXPECT_EQ(ReadEntry(*copy, "xl/worksheets/sheet1.xml"), text);
  EXPECT_EQ(ReadEntry(*copy, "noise.bin"), noise);
  EXPECT_EQ(ReadEntry(*copy, "empty"), "");
  // The copying writer was set to level 1 and the source to 6; equal sizes fit bytes that were
  // copied, not deflated again.
  EXPECT_EQ(copy->FindExact("noise.bin")->CompressedSize, source->FindExact("noise.bin")->CompressedSize);
  EXPECT_EQ(copy->FindExact("noise.bin")->ExternalAttributes, 0100600u << 16);
  TempDir dir;
  std::ofstream(dir.path / "copy.zip", std::ios::binary) << copied;
  EXPECT_TRUE(UnzipTestPasses(dir.path / "copy.zip"));

  // A stored checksum that does not match fails both ways of reading, and so
  // does data inflating past the limit.
  auto badCrc = ZipArchive::FromBytes(WithCrcFlipped(copied, "noise.bin"));
  const ZipEntryInfo& bad = *badCrc->FindExact("noise.bin");
  EXPECT_THROW(ReadThrough(*badCrc->Open(bad)), InvalidDataException);
  EXPECT_THROW(ReadThrough(*badCrc->OpenCompressed(bad)), InvalidDataException);
  // Only the altered entry fails; its neighbours in the same archive still read.
  EXPECT_EQ(ReadThrough(*badCrc->Open(*badCrc->FindExact("xl/worksheets/sheet1.xml"))), text);
  const ZipEntryInfo& sheet = *copy->FindExact("xl/worksheets/sheet1.xml");
  // The limit counts inflated bytes even though the reader hands out compressed ones, so one byte
  // less than the text is enough to fail.
  EXPECT_THROW(ReadThrough(*copy->OpenCompressed(sheet, text.size() - 1)), InvalidDataException);
  // Asking for the deflated bytes of a stored entry is a caller's mistake, hence invalid_argument
  // and not InvalidDataException.
  EXPECT_THROW(copy->OpenCompressed(*source->FindExact("stored.bin")), std::invalid_argument);
}

TEST(ZipTests, TruncatedDeflateStreamIsInvalidData) {
  StringSink sink;
  {
    ZipWriter w(sink);
    w.AddEntry("noise", Noise(30000, 9));
    w.Finish();
  }
  std::string bytes = sink.Take();
  auto good = ZipArchive::FromBytes(std::make_shared<std::string>(bytes));
  const ZipEntryInfo entry = *good->FindExact("noise");
  // Shorten the stored stream by declaring a smaller compressed size in the central directory.
  const std::size_t central = bytes.find(std::string("PK\1\2", 4));
  ASSERT_NE(central, std::string::npos);
  const std::uint32_t shorter = static_cast<std::uint32_t>(entry.CompressedSize / 2);
  // The compressed size is a little-endian 32-bit field at offset 20 of the header. A value of
  // 15000 (0x3A98), for example, would be written as 98 3A 00 00.
  for (int k = 0; k < 4; ++k) bytes[central + 20 + k] = static_cast<char>(shorter >> (8 * k));
  auto cut = ZipArchive::FromBytes(std::make_shared<std::string>(bytes));
  const ZipEntryInfo& e = *cut->FindExact("noise");
  EXPECT_THROW(ReadThrough(*cut->Open(e)), InvalidDataException);
  EXPECT_THROW(ReadThrough(*cut->OpenCompressed(e)), InvalidDataException);
}

}  // namespace
}  // namespace Ruvex::Excel::Formats
