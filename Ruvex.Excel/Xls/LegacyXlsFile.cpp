/*
 * Holds one legacy workbook and turns it into a readable compound file on demand. Plain() opens,
 * probes and converts it on first use, then returns the held copy. BiffStream() looks only at what
 * is held now, so it returns null before that opening, after a failed Plain() or after Dispose().
 */
#include "Ruvex.Excel/Xls/LegacyXlsFile.h"

#include <stdexcept>

#include "Ruvex.Excel/Crypto/WorkbookCrypto.h"
#include "Ruvex.Excel/Errors/WorkbookFileException.h"

namespace Ruvex::Excel {

LegacyXlsFile::LegacyXlsFile(std::unique_ptr<Formats::CompoundFile> file, std::string path,
                             std::optional<std::string> password, bool plain)
    : file_(std::move(file)), path_(std::move(path)), password_(std::move(password)), plain_(plain) {
  // Plain bytes handed over with a password are what a run kept decrypted.
  decrypted_ = plain_ && password_.has_value();
}

const Formats::CfbEntry* LegacyXlsFile::BiffStream() const {
  if (!file_) return nullptr;
  if (const Formats::CfbEntry* e = file_->Find(file_->Root(), "Workbook")) return e;
  return file_->Find(file_->Root(), "Book");
}

const Formats::CompoundFile& LegacyXlsFile::Plain() {
  if (disposed_) throw std::logic_error("the legacy workbook has been disposed");
  if (plain_ && file_) return *file_;
  try {
    if (!file_) file_ = WorkbookCrypto::OpenCfbFile(path_);
    // Probed before the conversion, which takes file_ over; the flag is stored only once the
    // conversion has succeeded.
    const bool encrypted = WorkbookCrypto::ProbeFilePass(*file_) == Formats::FilePassKind::Rc4;
    file_ = WorkbookCrypto::ToPlainLegacyXls(std::move(file_), path_, password_);
    decrypted_ = encrypted;
    plain_ = true;
    return *file_;
  } catch (...) {
    file_.reset();
    throw;
  }
}

void LegacyXlsFile::Dispose() noexcept {
  disposed_ = true;
  file_.reset();
}

}  // namespace Ruvex::Excel
