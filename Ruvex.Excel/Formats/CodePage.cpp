/*
 * Maps a code page number to converter names ICU knows, opens the first that works, and converts
 * the bytes to UTF-16 and from there to UTF-8. IsSupported and ToUtf8 share Open, so they agree on
 * which code pages exist. A converter is opened for one call and closed by its owning pointer.
 */
#include "Ruvex.Excel/Formats/CodePage.h"

#include <unicode/ucnv.h>

#include <memory>
#include <string>
#include <vector>

#include "Ruvex.Core/Text/Utf8.h"
#include "Ruvex.Excel/Formats/FormatErrors.h"

namespace Ruvex::Excel::Formats {

namespace {

struct ConverterCloser {
  void operator()(UConverter* c) const noexcept { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// ICU names to try for a Windows code page number, in order.
std::vector<std::string> CandidateNames(int codePage) {
  switch (codePage) {
    case 1200:
      return {"UTF-16LE"};
    case 1201:
      return {"UTF-16BE"};
    case 10000:
      return {"macintosh"};
    case 20127:
      return {"US-ASCII"};
    case 20932:
    case 51932:
      return {"EUC-JP"};
    case 50220:
    case 50221:
    case 50222:
      return {"ISO-2022-JP"};
    case 65001:
      return {"UTF-8"};
    default:
      break;
  }
  // 28605 gives "ISO-8859-15".
  if (codePage >= 28591 && codePage <= 28606) return {"ISO-8859-" + std::to_string(codePage - 28590)};
  // The second name serves pages ICU knows under an IBM number: for 437, "ibm-437" is tried after
  // "windows-437".
  return {"windows-" + std::to_string(codePage), "ibm-" + std::to_string(codePage)};
}

Converter Open(int codePage) {
  if (codePage <= 0 || codePage > 65535) return nullptr;
  for (const std::string& name : CandidateNames(codePage)) {
    UErrorCode status = U_ZERO_ERROR;
    Converter c(ucnv_open(name.c_str(), &status));
    if (U_SUCCESS(status) && c) return c;
  }
  return nullptr;
}

}  // namespace

bool CodePage::IsSupported(int codePage) { return Open(codePage) != nullptr; }

std::string CodePage::ToUtf8(std::string_view bytes, int codePage) {
  Converter converter = Open(codePage);
  // Checked before the empty text, so an unsupported code page raises even when there is nothing
  // to convert.
  if (!converter) throw InvalidDataException("Unsupported code page " + std::to_string(codePage));
  if (bytes.empty()) return {};
  // ICU takes lengths as int32_t; this limit keeps the casts below in range, with the two extra
  // units included.
  if (bytes.size() > (1u << 30)) throw InvalidDataException("Text too long to convert");
  // Few code pages give more UTF-16 units than bytes; retry once when one does.
  std::u16string units(bytes.size() + 2, u'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n =
        ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(units.data()), static_cast<int32_t>(units.size()),
                      bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR && attempt == 0) {
      // On overflow n is the full length the text needs, so the second attempt has room for it and
      // a terminator.
      units.assign(static_cast<std::size_t>(n) + 1, u'\0');
      ucnv_reset(converter.get());
      continue;
    }
    if (U_FAILURE(status)) break;
    units.resize(static_cast<std::size_t>(n));
    return Core::Text::FromUtf16(units);
  }
  throw InvalidDataException("Text in code page " + std::to_string(codePage) + " cannot be read");
}

}  // namespace Ruvex::Excel::Formats
