#include "fuzz/FuzzInput.h"

#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <set>
#include <stdexcept>
#include <system_error>

#include "Ruvex.Core/Common/UserSideException.h"
#include "Ruvex.Core/Comparison/Books/BookComparator.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayBookComparator.h"
#include "Ruvex.Excel/Errors/WorkbookNotPaintedException.h"
#include "Ruvex.Excel/Formats/CfbNode.h"
#include "Ruvex.Excel/Formats/CompoundFile.h"
#include "Ruvex.Excel/Formats/CompoundFileWriter.h"
#include "Ruvex.Excel/Formats/LittleEndian.h"
#include "Ruvex.Excel/Formats/MemoryBudget.h"
#include "Ruvex.Excel/Formats/ZipSink.h"
#include "Ruvex.Excel/Formats/ZipWriter.h"
#include "Ruvex.Excel/Painting/ExcelPainter.h"
#include "Ruvex.Excel/Painting/Planning/BookPaintPlanBuilder.h"
#include "Ruvex.Excel/Painting/Planning/ThreeWayPaintPlanBuilder.h"

namespace Ruvex::Fuzz {

MemoryFile::MemoryFile(std::string_view bytes) : fd_(::memfd_create("ruvex-fuzz", MFD_CLOEXEC)) {
  if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "memfd_create");
  for (std::size_t written = 0; written < bytes.size();) {
    const ssize_t n = ::write(fd_, bytes.data() + written, bytes.size() - written);
    if (n <= 0) {
      const int error = errno;
      ::close(fd_);
      throw std::system_error(error, std::generic_category(), "write");
    }
    written += static_cast<std::size_t>(n);
  }
}

MemoryFile::~MemoryFile() { ::close(fd_); }

std::string MemoryFile::Path() const { return "/proc/self/fd/" + std::to_string(fd_); }

std::vector<std::pair<std::string, std::string>> PackageParts::Split(std::string_view input) {
  // Names are short and parts few in a real package: the bounds keep an input
  // from turning into thousands of entries.
  constexpr std::size_t kMostParts = 256;
  constexpr std::size_t kLongestName = 512;
  std::vector<std::pair<std::string, std::string>> parts;
  while (!input.empty() && parts.size() < kMostParts) {
    const std::size_t end = input.find(Separator);
    const std::string_view part = input.substr(0, end);
    const std::size_t newline = part.find('\n');
    if (newline != std::string_view::npos && newline > 0 && newline <= kLongestName) {
      parts.emplace_back(part.substr(0, newline), part.substr(newline + 1));
    }
    if (end == std::string_view::npos) break;
    input.remove_prefix(end + Separator.size());
  }
  return parts;
}

std::string PackageParts::Zip(std::string_view input) {
  using Excel::Formats::ZipWriter;
  Excel::Formats::StringSink sink;
  ZipWriter zip(sink, ZipWriter::DosEpoch, ZipWriter::FastestDeflateLevel);
  std::set<std::string> names;
  for (const auto& [name, bytes] : Split(input)) {
    if (names.insert(name).second) zip.AddEntry(name, bytes);
  }
  zip.Finish();
  return sink.Take();
}

std::string PackageParts::Workbook(std::string_view input) {
  if (Excel::Formats::CompoundFile::StartsWithSignature(input)) return std::string(input);
  return Zip(input);
}

std::optional<std::string> CompoundParts::File(std::string_view input) {
  using Excel::Formats::CfbNode;
  input.remove_prefix(std::min(input.size(), Mode.size()));
  CfbNode root = CfbNode::Storage("Root Entry");
  std::optional<std::string> filePass;
  for (auto& [name, bytes] : PackageParts::Split(input)) {
    if (name == "FILEPASS") {
      if (!filePass) filePass = std::move(bytes);
    } else if (!root.Find(name)) {
      root.PutStream(name, std::move(bytes));
    }
  }
  if (CfbNode* workbook = root.Find("Workbook"); workbook && filePass && workbook->Data.size() >= 4) {
    const std::size_t bof =
        std::min<std::size_t>(workbook->Data.size(), 4 + Excel::Formats::LoadU16(workbook->Data, 2));
    std::string record(4, '\0');
    Excel::Formats::StoreLE(record, 0, std::uint16_t{0x002F});
    Excel::Formats::StoreLE(record, 2, static_cast<std::uint16_t>(std::min<std::size_t>(filePass->size(), 0xFFFF)));
    workbook->Data.insert(bof, record + filePass->substr(0, 0xFFFF));
  }
  try {
    return Excel::Formats::CompoundFileWriter::Write(root);
  } catch (const Excel::Formats::CompoundFileLayoutException&) {
    return std::nullopt;
  }
}

std::optional<std::string> WholeFile(std::string_view input) {
  if (input.starts_with(CompoundParts::Mode)) return CompoundParts::File(input);
  return std::string(input);
}

std::vector<Excel::ExcelReader::SheetPtr> ReadAndVisitSheets(const std::string& path,
                                                             const std::optional<std::string>& password) {
  Excel::BookReadDiagnostics diagnostics = Excel::BookReadDiagnostics::Empty();
  bool uses1904 = false;
  auto sheets = Excel::ExcelReader::ReadSheets(path, true, password, diagnostics, uses1904);
  std::size_t length = 0;
  for (const auto& sheet : sheets) {
    for (const auto& cell : sheet->Cells()) {
      length += cell.Content().size() + cell.Address().size();
      if (cell.Formula()) length += cell.Formula()->size();
    }
  }
  // Keeps the visit from being optimised away.
  if (length == static_cast<std::size_t>(-1)) throw std::logic_error("unreachable");
  return sheets;
}

ScratchFolder::ScratchFolder() : path_("/tmp/ruvex-fuzz-paint-XXXXXX") {
  if (!::mkdtemp(path_.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp");
}

ScratchFolder::~ScratchFolder() { ::rmdir(path_.c_str()); }

namespace {

using SheetPtr = Excel::ExcelReader::SheetPtr;

// The sheets with every third cell gone and every fifth one changed (shifted
// by `variant`): enough to give the comparison rows and columns to align,
// move and mark.
std::vector<SheetPtr> Changed(const std::vector<SheetPtr>& sheets, std::size_t variant) {
  std::vector<SheetPtr> changed;
  for (const SheetPtr& sheet : sheets) {
    std::vector<Core::Model::Cell> cells;
    for (std::size_t i = 0; i < sheet->Cells().size(); ++i) {
      const auto& c = sheet->Cells()[i];
      if ((i + variant) % 3 == 0) continue;
      cells.emplace_back(c.Row(), c.Column(),
                         (i + variant) % 5 == 0 ? std::string(c.Content()) + "~" : std::string(c.Content()));
    }
    auto copy = std::make_shared<Core::Model::Sheet>(sheet->Name(), std::move(cells), sheet->Objects());
    copy->SetKind(sheet->Kind());
    copy->SetCharts(sheet->Charts());
    changed.push_back(std::move(copy));
  }
  return changed;
}

}  // namespace

void PaintChanged(const std::string& path, const std::string& copy, const std::optional<std::string>& password,
                  const std::optional<std::string>& threeWayCopy) {
  using namespace Core::Comparison;
  struct Removed {
    std::vector<std::string> Paths;
    ~Removed() {
      for (const auto& path : Paths) ::unlink(path.c_str());
    }
  } removed{{copy}};
  if (threeWayCopy) removed.Paths.push_back(*threeWayCopy);
  const std::vector<SheetPtr> sheets = ReadAndVisitSheets(path, password);
  const std::vector<SheetPtr> other = Changed(sheets, 0);
  const ComparisonOptions options;
  const auto pairing = BookComparator::AutoPairSheets(sheets, other, options);
  const auto comparison = BookComparator::Compare({.A = sheets, .B = other, .Pairing = pairing, .Options = options});
  const auto plans = Excel::BookPaintPlanBuilder::Build(comparison).first;
  Excel::ExcelPainter::Paint({.SrcPath = path,
                              .DstPath = copy,
                              .BySheet = plans,
                              .Colors = Excel::PaintColors::Default(),
                              .View = Excel::PaintViewSpec::Reset({}),
                              .Reveal = Excel::PaintRevealSpec::Tidy(),
                              .Password = password,
                              .ShowLegend = true});
  // The copy read back: what the painter wrote is parsed under the sanitizers.
  (void)ReadAndVisitSheets(copy);
  if (!threeWayCopy) return;
  const std::vector<SheetPtr> b = Changed(sheets, 1);
  const auto threeWay = ThreeWay::ThreeWayBookComparator::Compare({sheets, other, b}, options);
  Excel::ExcelPainter::Paint({.SrcPath = path,
                              .DstPath = *threeWayCopy,
                              .BySheet = Excel::ThreeWayPaintPlanBuilder::Build(threeWay).O,
                              .Colors = Excel::PaintColors::Default(),
                              .View = Excel::PaintViewSpec::Default(),
                              .Reveal = Excel::PaintRevealSpec::None(),
                              .Password = password,
                              .ShowLegend = false});
  (void)ReadAndVisitSheets(*threeWayCopy);
}

void Refusing(const std::function<void()>& work) {
  // Well under libFuzzer's memory limit (scripts/test gives -rss_limit_mb=2048),
  // so that a memory bomb ends in the readers' refusal, as it does for users,
  // not in libFuzzer's out-of-memory report.
  constexpr std::uint64_t kReadBudget = 512ull << 20;
  const Excel::Formats::ReadBudget::LimitOverride budget(kReadBudget);
  try {
    work();
  } catch (const Core::Common::UserSideException&) {
  } catch (const Excel::WorkbookNotPaintedException&) {
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace Ruvex::Fuzz
