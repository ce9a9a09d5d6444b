#include "Ruvex.Excel/Formats/PieceDeflater.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <random>

#include <tbb/global_control.h>

#include "Ruvex.Core/Common/ProcessorCount.h"
#include "Ruvex.Excel/Formats/PieceCompressor.h"
#include "Ruvex.Excel/Formats/ZipArchive.h"
#include "Ruvex.Excel/Formats/ZipSink.h"
#include "Ruvex.Excel/Formats/ZipWriter.h"

namespace Ruvex::Excel::Formats {
namespace {

using Core::Common::ProcessorCount;

// Sheet-like rows with numbers that repeat now and then, so that matches
// reach back across piece boundaries.
std::string SheetRows(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s;
  while (s.size() < n) {
    s += "<row r=\"" + std::to_string(rng() % 5000) + "\"><c t=\"s\"><v>" + std::to_string(rng() % 300) +
         "</v></c></row>";
  }
  s.resize(n);
  return s;
}

std::string RandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(rng());
  return s;
}

// A raw deflate stream inflated as zlib does, after `dictionary`; fails the
// test unless the stream ends exactly at its final block, or, for a piece
// that is not the last, stops on its byte boundary with nothing held back.
std::string InflateRaw(const std::string& deflated, std::string_view dictionary, bool ends = true) {
  z_stream s{};
  EXPECT_EQ(inflateInit2(&s, -15), Z_OK);
  if (!dictionary.empty()) {
    EXPECT_EQ(inflateSetDictionary(&s, reinterpret_cast<const Bytef*>(dictionary.data()),
                                   static_cast<uInt>(dictionary.size())),
              Z_OK);
  }
  std::string out;
  std::vector<unsigned char> buffer(1 << 16);
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.data()));
  s.avail_in = static_cast<uInt>(deflated.size());
  int rc;
  do {
    s.next_out = buffer.data();
    s.avail_out = static_cast<uInt>(buffer.size());
    rc = inflate(&s, Z_SYNC_FLUSH);
    out.append(reinterpret_cast<char*>(buffer.data()), buffer.size() - s.avail_out);
  } while (rc == Z_OK && (s.avail_in > 0 || s.avail_out == 0));
  EXPECT_EQ(rc, ends ? Z_STREAM_END : Z_OK);
  EXPECT_EQ(s.avail_in, 0u) << "bytes after the final block";
  inflateEnd(&s);
  return out;
}

// One raw deflate stream of `data` made by a single deflater.
std::string DeflateWhole(const std::string& data, int level) {
  z_stream s{};
  EXPECT_EQ(deflateInit2(&s, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out(deflateBound(&s, static_cast<uLong>(data.size())), '\0');
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  s.avail_in = static_cast<uInt>(data.size());
  s.next_out = reinterpret_cast<Bytef*>(out.data());
  s.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
  out.resize(out.size() - s.avail_out);
  deflateEnd(&s);
  return out;
}

struct Deflated {
  std::string Bytes;
  std::uint32_t Crc;
};

// `data` written in slices of `slice` bytes.
Deflated DeflateInPieces(const std::string& data, std::string_view dictionary, std::size_t pieceSize, std::size_t slice,
                         int processors, int level = 1) {
  ProcessorCount::Override count(processors);
  Deflated result;
  PieceDeflater deflater(
      {.Level = level, .PieceSize = pieceSize}, dictionary,
      [&](const unsigned char* d, std::size_t n) { result.Bytes.append(reinterpret_cast<const char*>(d), n); });
  for (std::size_t at = 0; at < data.size(); at += slice) {
    deflater.Write(data.data() + at, std::min(slice, data.size() - at));
  }
  result.Crc = deflater.Finish();
  EXPECT_EQ(deflater.Size(), data.size());
  return result;
}

TEST(PieceDeflaterTests, PiecesAroundTheirBoundariesInflateToTheInputAtAnyProcessorCount) {
  constexpr std::size_t kPiece = 1000;
  const std::string prefix = SheetRows(50000, 1);
  struct Case {
    const char* Name;
    std::size_t Size;
    bool Incompressible;
  };
  const Case cases[] = {
      {"empty", 0, false},
      {"one byte", 1, false},
      {"a piece less one", kPiece - 1, false},
      {"exactly one piece", kPiece, false},
      {"a piece and one", kPiece + 1, false},
      {"exactly three pieces", 3 * kPiece, false},
      {"many pieces", 57 * kPiece + 13, false},
      {"incompressible", 9 * kPiece + 1, true},
  };
  for (const Case& c : cases) {
    const std::string data = c.Incompressible ? RandomBytes(c.Size, 7) : SheetRows(c.Size, 2);
    // With and without the input before it; the dictionary is the last 32 KB.
    for (const std::string_view dictionary : {std::string_view(), std::string_view(prefix)}) {
      SCOPED_TRACE(std::string(c.Name) + (dictionary.empty() ? "" : ", continued"));
      const Deflated one = DeflateInPieces(data, dictionary, kPiece, 333, 1);
      const std::string_view window =
          dictionary.substr(dictionary.size() - std::min(dictionary.size(), PieceDeflater::MaxDictionary));
      EXPECT_EQ(InflateRaw(one.Bytes, window), data);
      EXPECT_EQ(one.Crc,
                static_cast<std::uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(data.data()), data.size())));
      for (const std::size_t slice : {std::size_t{1} << 20, std::size_t{1}, kPiece}) {
        const Deflated four = DeflateInPieces(data, dictionary, kPiece, slice, 4);
        EXPECT_EQ(four.Bytes, one.Bytes) << "slices of " << slice;
        EXPECT_EQ(four.Crc, one.Crc);
      }
      // At zlib's levels, a single piece without a dictionary is exactly one
      // deflater's stream.
      if (dictionary.empty() && c.Size <= kPiece) {
        EXPECT_EQ(DeflateInPieces(data, dictionary, kPiece, 333, 1, 6).Bytes, DeflateWhole(data, 6));
      }
    }
  }
}

std::string Compress(PieceCompressor& compressor, std::string_view dictionary, std::string_view input, bool last,
                     PieceOutput& out) {
  const std::size_t n = compressor.Deflate(dictionary, input, last, out);
  return {reinterpret_cast<const char*>(out.Bytes.get()), n};
}

// The bytes of a piece depend only on its dictionary, input and place: not on
// the room an output buffer kept from a larger piece offers (ISA-L's would),
// nor on what the compressor deflated before.
TEST(PieceDeflaterTests, APieceIsTheSameWhateverItsBufferAndCompressorDidBefore) {
  const std::string before = SheetRows(40000, 1);
  const std::string_view dictionary = std::string_view(before).substr(before.size() - PieceDeflater::MaxDictionary);
  struct Case {
    const char* Name;
    std::string Input;
  };
  const Case cases[] = {
      {"empty", ""},
      {"sheet rows", SheetRows(300000, 2)},
      {"incompressible", RandomBytes(100000, 3)},
  };
  for (const int level : {1, 6}) {
    for (const Case& c : cases) {
      for (const bool last : {false, true}) {
        if (c.Input.empty() && !last) continue;  // only a stream's end is empty
        for (const std::string_view dict : {std::string_view(), dictionary}) {
          SCOPED_TRACE(std::string(c.Name) + " at level " + std::to_string(level) + (last ? ", last" : "") +
                       (dict.empty() ? "" : ", after a dictionary"));
          PieceOutput fresh;
          const std::string once = Compress(*PieceCompressor::Make(level), dict, c.Input, last, fresh);
          EXPECT_EQ(InflateRaw(once, dict, last), c.Input);

          auto used = PieceCompressor::Make(level);
          PieceOutput roomy;
          roomy.Reserve(8 << 20);
          Compress(*used, {}, RandomBytes(70000, 9), false, roomy);
          EXPECT_EQ(Compress(*used, dict, c.Input, last, roomy), once);
        }
      }
    }
  }
  EXPECT_THROW(PieceCompressor::Make(10), std::invalid_argument);
}

// With fewer threads than pieces in flight, the writing thread deflates
// pieces no helper has started (the oldest, or later ones while a helper has
// the oldest), and reuses them while they are still queued for the helpers.
TEST(PieceDeflaterTests, PiecesOutnumberingThePoolComeOutTheSame) {
  const std::string data = SheetRows(3 << 20, 6);
  // ISA-L's level with none and one helper (an eighth of the threads the pool
  // allows), zlib's with one and two (a quarter), a few times over, since a
  // reuse race shows only now and then.
  for (const int level : {1, 6}) {
    const Deflated one = DeflateInPieces(data, {}, 1 << 12, 1 << 16, 1, level);
    for (const int threads : {4, 8}) {
      tbb::global_control pool(tbb::global_control::max_allowed_parallelism, threads);
      for (int round = 0; round < 3; ++round) {
        const Deflated many = DeflateInPieces(data, {}, 1 << 12, 1 << 16, 8, level);
        EXPECT_EQ(many.Bytes, one.Bytes) << threads << " threads at level " << level;
        EXPECT_EQ(many.Crc, one.Crc);
      }
    }
    EXPECT_EQ(InflateRaw(one.Bytes, {}), data);
  }
}

TEST(PieceDeflaterTests, LevelsApplyToEveryPieceAndAnUnfinishedDeflaterStopsCleanly) {
  const std::string data = SheetRows(200000, 3);
  const std::size_t fast = DeflateInPieces(data, {}, 1 << 14, 4096, 4, 1).Bytes.size();
  const Deflated best = DeflateInPieces(data, {}, 1 << 14, 4096, 4, 9);
  EXPECT_EQ(InflateRaw(best.Bytes, {}), data);
  EXPECT_LT(best.Bytes.size(), fast);
  EXPECT_THROW(PieceDeflater({.Level = 10}, {}, [](const unsigned char*, std::size_t) {}), std::invalid_argument);

  ProcessorCount::Override count(4);
  std::size_t written = 0;
  {
    PieceDeflater dropped({.Level = 1, .PieceSize = 1 << 12}, {},
                          [&](const unsigned char*, std::size_t n) { written += n; });
    dropped.Write(data.data(), data.size());
  }
  EXPECT_GT(written, 0u);
}

// A zip entry past the one-deflater stretch: the same bytes at 1 and 4
// processors, deflated in pieces from its start, readable with its checksum
// checked, and entries up to the stretch exactly as one deflater makes them.
TEST(PieceDeflaterTests, LargeZipEntriesAreTheSameAtAnyProcessorCountAndSmallOnesUnchanged) {
  const std::size_t from = ZipWriter::PiecewiseFrom;
  const std::string large = SheetRows(from + 3 * PieceDeflater::DefaultPieceSize + 5, 4);
  const std::string edge = SheetRows(from, 5);
  auto write = [&](int processors) {
    ProcessorCount::Override count(processors);
    StringSink sink;
    ZipWriter zip(sink, ZipWriter::DosEpoch, ZipWriter::FastestDeflateLevel);
    zip.BeginEntry("large.xml");
    for (std::size_t at = 0; at < large.size(); at += 100000) zip.Write(std::string_view(large).substr(at, 100000));
    zip.EndEntry();
    zip.AddEntry("edge.xml", edge);
    zip.Finish();
    return sink.Take();
  };
  const std::string one = write(1);
  EXPECT_EQ(write(4), one);

  auto archive = ZipArchive::FromBytes(std::make_shared<std::string>(one));
  EXPECT_EQ(archive->ReadAll(*archive->FindExact("large.xml"), 1 << 30), large);
  const ZipEntryInfo& edgeEntry = *archive->FindExact("edge.xml");
  EXPECT_EQ(archive->ReadAll(edgeEntry, 1 << 30), edge);
  auto stored = [&](const ZipEntryInfo& entry) {
    std::string bytes;
    auto compressed = archive->OpenCompressed(entry);
    std::vector<char> buffer(1 << 16);
    for (std::size_t n; (n = compressed->Read(buffer.data(), buffer.size())) > 0;) bytes.append(buffer.data(), n);
    return bytes;
  };
  EXPECT_EQ(stored(edgeEntry), DeflateWhole(edge, 1));
  EXPECT_EQ(stored(*archive->FindExact("large.xml")),
            DeflateInPieces(large, {}, PieceDeflater::DefaultPieceSize, 1 << 20, 1).Bytes);

  if (std::filesystem::exists("/usr/bin/unzip")) {
    const auto file = std::filesystem::temp_directory_path() / ("ruvex-pieces-" + std::to_string(::getpid()) + ".zip");
    std::ofstream(file, std::ios::binary) << one;
    EXPECT_EQ(std::system(("/usr/bin/unzip -tqq '" + file.string() + "' >/dev/null 2>&1").c_str()), 0);
    std::filesystem::remove(file);
  }
}

}  // namespace
}  // namespace Ruvex::Excel::Formats
