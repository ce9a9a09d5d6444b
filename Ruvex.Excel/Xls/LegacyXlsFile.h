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
  // The compound file ready to be read unencrypted, decrypted on the first
  // call (EncryptedWorkbookException without a password,
  // WrongWorkbookPasswordException with a wrong one, the old-encryption
  // refusal for XOR obfuscation). A failed call drops what it held; the next
  // starts again from the file.
  const Formats::CompoundFile& Plain();
  // The stream of the BIFF records ("Workbook" preferred over "Book").
  const Formats::CfbEntry* BiffStream() const;
  // Plain came from decrypting the file with the caller's password: a
  // FILEPASS record met in it then is damage, not protection.
  bool Decrypted() const noexcept { return decrypted_; }
  void Dispose() noexcept;

 private:
  std::unique_ptr<Formats::CompoundFile> file_;
  std::string path_;
  std::optional<std::string> password_;
  bool plain_;
  bool decrypted_ = false;
  bool disposed_ = false;
};

}  // namespace Ruvex::Excel
