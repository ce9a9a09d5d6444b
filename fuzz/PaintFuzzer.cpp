// libFuzzer target over painting a read workbook: the input gives a
// package's parts (see PackageParts in FuzzInput.h); its sheets are read,
// compared with a changed copy of themselves, painted, and the painted copy
// is read back. Any input must end in a painted copy or a workbook error,
// never a crash, a hang or a leak.

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "Ruvex.Core/Comparison/Books/BookComparator.h"
#include "Ruvex.Excel/Painting/ExcelPainter.h"
#include "Ruvex.Excel/Painting/Planning/BookPaintPlanBuilder.h"
#include "fuzz/FuzzInput.h"

namespace {

using Ruvex::Excel::ExcelReader;
using SheetPtr = ExcelReader::SheetPtr;

// A folder of this process for the painted copy, removed at exit.
class PaintFolder {
 public:
  PaintFolder() : path_("/tmp/ruvex-fuzz-paint-XXXXXX") {
    if (!::mkdtemp(path_.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp");
  }
  ~PaintFolder() { ::rmdir(path_.c_str()); }
  PaintFolder(const PaintFolder&) = delete;
  PaintFolder& operator=(const PaintFolder&) = delete;
  std::string Copy() const { return path_ + "/copy.xlsx"; }

 private:
  std::string path_;
};

// The sheets with every third cell gone and every fifth one changed: enough
// to give the comparison rows and columns to align, move and mark.
std::vector<SheetPtr> Changed(const std::vector<SheetPtr>& sheets) {
  std::vector<SheetPtr> changed;
  for (const SheetPtr& sheet : sheets) {
    std::vector<Ruvex::Core::Model::Cell> cells;
    for (std::size_t i = 0; i < sheet->Cells().size(); ++i) {
      const auto& c = sheet->Cells()[i];
      if (i % 3 == 0) continue;
      cells.emplace_back(c.Row(), c.Column(), i % 5 == 0 ? std::string(c.Content()) + "~" : std::string(c.Content()));
    }
    auto copy = std::make_shared<Ruvex::Core::Model::Sheet>(sheet->Name(), std::move(cells), sheet->Objects());
    copy->SetKind(sheet->Kind());
    copy->SetCharts(sheet->Charts());
    changed.push_back(std::move(copy));
  }
  return changed;
}

void Paint(const std::string& path, const std::string& copy) {
  using namespace Ruvex;
  const std::vector<SheetPtr> sheets = Fuzz::ReadAndVisitSheets(path);
  const std::vector<SheetPtr> other = Changed(sheets);
  const Core::Comparison::ComparisonOptions options;
  const auto pairing = Core::Comparison::BookComparator::AutoPairSheets(sheets, other, options);
  const auto comparison = Core::Comparison::BookComparator::Compare(sheets, other, pairing, options);
  const auto plans = Excel::BookPaintPlanBuilder::Build(comparison).first;
  Excel::ExcelPainter::Paint(path, copy, plans, Excel::PaintColors::Default(), Excel::PaintViewSpec::Reset({}),
                             Excel::PaintRevealSpec::Tidy(), std::nullopt, true);
  // The copy read back: what the painter wrote is parsed under the sanitizers.
  (void)Fuzz::ReadAndVisitSheets(copy);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const PaintFolder folder;
  const std::string copy = folder.Copy();
  ::unlink(copy.c_str());
  const Ruvex::Fuzz::MemoryFile file(Ruvex::Fuzz::PackageParts::Zip({reinterpret_cast<const char*>(data), size}));
  Ruvex::Fuzz::Refusing([&] { Paint(file.Path(), copy); });
  ::unlink(copy.c_str());
  return 0;
}
