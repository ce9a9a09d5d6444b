/*
 * Writes the same repetitive XML at several deflate levels, reads each archive back from memory
 * and compares the resulting sizes. Each pass uses its own sink and writer, and Finish must run
 * before the sink's bytes are taken.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "Ruvex.Excel/Formats/ZipArchive.h"
#include "Ruvex.Excel/Formats/ZipSink.h"
#include "Ruvex.Excel/Formats/ZipWriter.h"

namespace Ruvex::Excel::Formats {
namespace {

TEST(ZipDeflateLevelTest, EveryLevelReadsBackAndFasterLevelsAreLarger) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "<row r=\"" + std::to_string(i) + "\"><c t=\"inlineStr\"/></row>";
  std::size_t fastest = 0, standard = 0;
  for (const int level : {ZipWriter::FastestDeflateLevel, ZipWriter::DefaultDeflateLevel, 9}) {
    StringSink sink;
    ZipWriter zip(sink, ZipWriter::DosEpoch, level);
    zip.AddEntry("part.xml", text);
    zip.Finish();
    (level == ZipWriter::FastestDeflateLevel ? fastest : standard) = sink.Bytes().size();
    const auto archive = ZipArchive::FromBytes(std::make_shared<const std::string>(sink.Take()));
    EXPECT_EQ(archive->ReadAll(*archive->FindExact("part.xml"), 1 << 24), text) << level;
  }
  EXPECT_GT(fastest, standard);
  StringSink sink;
  // zlib's levels run from -1 to 9, so 10 and -2 lie just outside either end, and the constructor
  // itself has to reject them.
  EXPECT_THROW(ZipWriter(sink, ZipWriter::DosEpoch, 10), std::invalid_argument);
  EXPECT_THROW(ZipWriter(sink, ZipWriter::DosEpoch, -2), std::invalid_argument);
}

}  // namespace
}  // namespace Ruvex::Excel::Formats
