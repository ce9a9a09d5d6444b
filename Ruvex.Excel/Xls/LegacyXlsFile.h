#pragma once
// An opened legacy workbook: the compound file that holds its BIFF stream,
// the path it came from (every error names it) and the caller's password.

#include <memory>
#include <optional>
#include <string>

#include "Ruvex.Excel/Formats/CompoundFile.h"

namespace Ruvex::Excel {

class LegacyXlsFile {
 public:
  LegacyXlsFile(std::unique_ptr<Formats::CompoundFile> file, std::string path, std::optional<std::string> password,
                bool plain);

  const std::string& Path() const noexcept { return path_; }
  // The compound file ready to be read unencrypted. A protected workbook is
  // refused until decryption is available: XOR obfuscation with the old
  // encryption label, RC4 as password-protected.
  const Formats::CompoundFile& Plain();
  // The stream of the BIFF records ("Workbook" preferred over "Book").
  const Formats::CfbEntry* BiffStream() const;
  void Dispose() noexcept;

 private:
  std::unique_ptr<Formats::CompoundFile> file_;
  std::string path_;
  std::optional<std::string> password_;
  bool plain_;
  bool disposed_ = false;
};

}  // namespace Ruvex::Excel
