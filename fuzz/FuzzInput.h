#pragma once
// What the fuzz targets share: an input as a file the readers can open, a
// package given part by part, and the failures that count as a refusal. Each
// target (one <Name>Fuzzer.cpp each) defines LLVMFuzzerTestOneInput; the
// ordinary tests replay the committed inputs through it (fuzz/tests/).

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Ruvex.Excel/ExcelReader.h"

namespace Ruvex::Fuzz {

// The readers take a path: the bytes as an in-memory file, closed with it.
class MemoryFile {
 public:
  explicit MemoryFile(std::string_view bytes);
  ~MemoryFile();
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  std::string Path() const;

 private:
  int fd_;
};

// A package as the part-wise targets take it: its parts one after another,
// each its name, a line feed and its bytes, separated by Separator. Mutations
// then reach the parts' contents instead of breaking the zip's checksums.
struct PackageParts {
  static constexpr std::string_view Separator = "\n\x1e\x1e\n";
  static std::vector<std::pair<std::string, std::string>> Split(std::string_view input);
  // The parts zipped into a package (names that repeat or are empty left out).
  static std::string Zip(std::string_view input);
  // The workbook file an input stands for: a compound file (a legacy
  // workbook, whose streams carry no checksums) as it is, else its parts zipped.
  static std::string Workbook(std::string_view input);
};

// A compound file given stream by stream, so that mutations reach the
// encryption records of protected books: after Mode, its streams as
// PackageParts gives parts (name, line feed, bytes), all in the root. A part
// named FILEPASS is the data of a FILEPASS record, which goes after the first
// record (the BOF) of the "Workbook" stream; so a protected legacy book is
// its FILEPASS and the rest of its stream, and a protected package its
// "EncryptionInfo" and "EncryptedPackage".
struct CompoundParts {
  static constexpr std::string_view Mode = "cfb\n";
  // The file, or none when its streams cannot make one (names that clash).
  static std::optional<std::string> File(std::string_view input);
};

// The workbook file any input of the whole-file targets stands for: a
// compound file given part by part (CompoundParts), else the bytes as they are.
std::optional<std::string> WholeFile(std::string_view input);

// Every sheet with formulas, and every cell's text, formula and address touched.
std::vector<Excel::ExcelReader::SheetPtr> ReadAndVisitSheets(const std::string& path,
                                                             const std::optional<std::string>& password = {});

// A folder of this process for painted copies, removed with it.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The book read, compared with a changed copy of its sheets, painted by that
// plan into `copy` (which must not exist) and the copy read back; with
// `threeWay`, the book is also painted as the origin of two changed copies
// into `threeWayCopy`. The copies are removed afterwards.
void PaintChanged(const std::string& path, const std::string& copy, const std::optional<std::string>& password,
                  const std::optional<std::string>& threeWayCopy = {});

// Runs `work` with reads bounded by a small budget; a workbook error, a
// workbook the painter refuses and running out of memory (or past a read's
// budget) are refusals. Anything else escapes:
// libFuzzer then reports the input, and so does the replay test.
void Refusing(const std::function<void()>& work);

}  // namespace Ruvex::Fuzz
