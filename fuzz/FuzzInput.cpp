#include "fuzz/FuzzInput.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <set>
#include <stdexcept>
#include <system_error>

#include "Ruvex.Core/Common/UserSideException.h"
#include "Ruvex.Excel/Errors/WorkbookNotPaintedException.h"
#include "Ruvex.Excel/Formats/CompoundFile.h"
#include "Ruvex.Excel/Formats/MemoryBudget.h"
#include "Ruvex.Excel/Formats/ZipSink.h"
#include "Ruvex.Excel/Formats/ZipWriter.h"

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

std::vector<Excel::ExcelReader::SheetPtr> ReadAndVisitSheets(const std::string& path) {
  Excel::BookReadDiagnostics diagnostics = Excel::BookReadDiagnostics::Empty();
  bool uses1904 = false;
  auto sheets = Excel::ExcelReader::ReadSheets(path, true, std::nullopt, diagnostics, uses1904);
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
