/*
 * Turns a flat run of records into the project's code page and its list of modules. Parse makes
 * two passes: the first walks the records and gathers undecoded fields into RawModule entries,
 * opened by a name record and closed by a terminator; the second decodes the names and checks that
 * each module is complete. Decoding waits for the second pass so that the code page is settled,
 * wherever its record stood.
 */
#include "Ruvex.Excel/Formats/VbaDirStream.h"

#include <optional>

#include "Ruvex.Core/Text/Utf8.h"
#include "Ruvex.Excel/Formats/CodePage.h"
#include "Ruvex.Excel/Formats/FormatErrors.h"

namespace Ruvex::Excel::Formats {

namespace {

// Record ids used here; every other record is skipped by its size.
enum : std::uint16_t {
  kCodePage = 0x0003,
  kVersion = 0x0009,
  kModules = 0x000F,
  kDirEnd = 0x0010,
  kModuleName = 0x0019,
  kModuleStreamName = 0x001A,
  kModuleProcedural = 0x0021,
  kModuleNonProcedural = 0x0022,
  kModuleEnd = 0x002B,
  kModuleOffset = 0x0031,
  kModuleStreamNameUnicode = 0x0032,
  kModuleNameUnicode = 0x0047,
};

[[noreturn]] void FailDirStream(const std::string& why) {
  throw InvalidDataException("Damaged VBA dir stream: " + why);
}

// Goes from the last byte to the first, so the bytes 03 00 give 3. An empty view gives 0, and more
// than four bytes would push the highest ones out, so callers pass two or four.
std::uint32_t LittleEndian(std::string_view s) {
  std::uint32_t v = 0;
  for (std::size_t i = s.size(); i-- > 0;) v = (v << 8) | static_cast<unsigned char>(s[i]);
  return v;
}

// An odd last byte is dropped by the division.
std::string FromUtf16Le(std::string_view bytes) {
  std::u16string units(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i) units[i] = static_cast<char16_t>(LittleEndian(bytes.substr(2 * i, 2)));
  return Core::Text::FromUtf16(units);
}

// The views point into the stream given to Parse, so an entry must not outlive that call; names
// are decoded into owned strings before it returns.
struct RawModule {
  std::string_view Name, NameUnicode, Stream, StreamUnicode;
  std::optional<std::uint32_t> Offset;
  VbaModuleType Type = VbaModuleType::Procedural;
};

// The UTF-16 form wins when it is there; the code page matters only for a name that lacks one.
std::string Decode(std::string_view unicode, std::string_view mbcs, int codePage) {
  return unicode.empty() ? CodePage::ToUtf8(mbcs, codePage) : FromUtf16Le(unicode);
}

}  // namespace

VbaDirInfo VbaDirStream::Parse(std::string_view s) {
  VbaDirInfo info;
  std::optional<std::uint32_t> declaredCount;
  std::vector<RawModule> raw;
  std::optional<RawModule> current;
  std::size_t pos = 0;
  while (pos < s.size()) {
    if (s.size() - pos < 6) FailDirStream("truncated record header");
    const auto id = static_cast<std::uint16_t>(LittleEndian(s.substr(pos, 2)));
    std::uint64_t size = LittleEndian(s.substr(pos + 2, 4));
    // The version record's size field says 4 but six bytes follow it.
    if (id == kVersion) size = 6;
    pos += 6;
    // Compared with what is left rather than added to pos, so a huge size cannot wrap round and
    // pass.
    if (size > s.size() - pos) FailDirStream("record runs past the end");
    const std::string_view data = s.substr(pos, static_cast<std::size_t>(size));
    pos += static_cast<std::size_t>(size);

    // Leaves the record loop, not just this record: whatever follows the end record is ignored.
    if (id == kDirEnd) break;
    switch (id) {
      case kCodePage:
        if (data.size() != 2) FailDirStream("code page record of the wrong size");
        info.CodePage = static_cast<int>(LittleEndian(data));
        break;
      case kModules:
        if (data.size() != 2) FailDirStream("module count record of the wrong size");
        declaredCount = LittleEndian(data);
        break;
      case kModuleName:
        // A name record is what opens a module, so a second one before the terminator would
        // silently replace the first module's fields.
        if (current) FailDirStream("module without its terminator");
        current.emplace().Name = data;
        break;
      case kModuleEnd:
        if (!current) FailDirStream("terminator outside a module");
        raw.push_back(*current);
        current.reset();
        break;
      default:
        // Module fields count only between a name record and its terminator; elsewhere they are
        // skipped like unknown ids.
        if (!current) break;
        switch (id) {
          case kModuleNameUnicode:
            current->NameUnicode = data;
            break;
          case kModuleStreamName:
            current->Stream = data;
            break;
          case kModuleStreamNameUnicode:
            current->StreamUnicode = data;
            break;
          case kModuleOffset:
            if (data.size() != 4) FailDirStream("module offset record of the wrong size");
            current->Offset = LittleEndian(data);
            break;
          case kModuleProcedural:
            current->Type = VbaModuleType::Procedural;
            break;
          case kModuleNonProcedural:
            current->Type = VbaModuleType::NonProcedural;
            break;
          default:
            break;
        }
    }
  }
  if (current) FailDirStream("last module without its terminator");
  // The count record is required even when there are no modules.
  if (!declaredCount || *declaredCount != raw.size()) FailDirStream("module count does not match the modules");
  // Without a code page record the default of VbaDirInfo is what gets checked and used.
  if (!CodePage::IsSupported(info.CodePage)) FailDirStream("unsupported code page " + std::to_string(info.CodePage));

  for (const RawModule& m : raw) {
    VbaDirModule& out = info.Modules.emplace_back();
    out.Name = Decode(m.NameUnicode, m.Name, info.CodePage);
    out.StreamName = Decode(m.StreamUnicode, m.Stream, info.CodePage);
    if (out.Name.empty() || out.StreamName.empty() || !m.Offset) FailDirStream("module without name, stream or offset");
    out.TextOffset = *m.Offset;
    out.Type = m.Type;
  }
  return info;
}

}  // namespace Ruvex::Excel::Formats
