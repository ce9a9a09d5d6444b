/*
 * Collects the decoded source of each module from a compound file. ReadSources locates the VBA
 * storage, parses its decompressed dir stream, then follows each module entry to its stream, skips
 * to the text offset, and decompresses and converts what is there. One shrinking budget is shared
 * by the modules, so their order decides which one meets the limit.
 */
#include "Ruvex.Excel/Formats/VbaProject.h"

#include <algorithm>

#include "Ruvex.Core/Text/CaseFolding.h"
#include "Ruvex.Excel/Formats/CodePage.h"
#include "Ruvex.Excel/Formats/CompoundFile.h"
#include "Ruvex.Excel/Formats/FormatErrors.h"
#include "Ruvex.Excel/Formats/VbaCompression.h"

namespace Ruvex::Excel::Formats {

namespace {

// Compound-file names compare without regard to case.
const CfbEntry* FindChild(const CompoundFile& file, const CfbEntry& storage, std::string_view name, CfbEntryKind kind) {
  // The direct lookup comes first; the scan runs when it finds nothing or an entry of the other
  // kind.
  if (const CfbEntry* e = file.Find(storage, name); e && e->Kind == kind) return e;
  for (const CfbEntry* e : file.Children(storage)) {
    if (e->Kind == kind && Core::Text::EqualsOrdinalIgnoreCase(e->Name, name)) return e;
  }
  return nullptr;
}

// The storage named VBA that holds a dir stream: at the root, or inside one of
// the root's storages (_VBA_PROJECT_CUR in a legacy workbook).
const CfbEntry* FindVbaStorage(const CompoundFile& file) {
  auto holdsDir = [&](const CfbEntry* vba) {
    return vba && FindChild(file, *vba, "dir", CfbEntryKind::Stream) != nullptr;
  };
  // A VBA storage without a dir stream does not end the search; the root's other storages are
  // still tried.
  if (const CfbEntry* vba = FindChild(file, file.Root(), "VBA", CfbEntryKind::Storage); holdsDir(vba)) return vba;
  for (const CfbEntry* e : file.Children(file.Root())) {
    if (e->Kind != CfbEntryKind::Storage) continue;
    if (const CfbEntry* vba = FindChild(file, *e, "VBA", CfbEntryKind::Storage); holdsDir(vba)) return vba;
  }
  return nullptr;
}

}  // namespace

std::vector<VbaModuleSource> VbaProject::ReadSources(const CompoundFile& file, std::size_t sourceLimit) {
  std::vector<VbaModuleSource> out;
  const CfbEntry* vba = FindVbaStorage(file);
  if (!vba) return out;
  // Not null here: FindVbaStorage returns a storage only after this same lookup succeeded.
  const CfbEntry* dir = FindChild(file, *vba, "dir", CfbEntryKind::Stream);
  const VbaDirInfo info = VbaDirStream::Parse(VbaCompression::Decompress(file.ReadStream(*dir)));

  std::size_t budget = sourceLimit;
  for (const VbaDirModule& module : info.Modules) {
    const CfbEntry* stream = FindChild(file, *vba, module.StreamName, CfbEntryKind::Stream);
    if (!stream) throw InvalidDataException("VBA module stream '" + module.StreamName + "' is missing");
    const std::string bytes = file.ReadStream(*stream);
    // An offset equal to the size gets through, but leaves an empty container, which Decompress
    // rejects for its missing signature.
    if (module.TextOffset > bytes.size())
      throw InvalidDataException("VBA module '" + module.Name + "' starts past the end of its stream");
    const std::string text = VbaCompression::Decompress(std::string_view(bytes).substr(module.TextOffset),
                                                        std::min(budget, VbaCompression::DefaultOutputLimit));
    // Cannot wrap below zero, as Decompress was held to the budget. The bytes are counted before
    // conversion to UTF-8, which may lengthen them.
    budget -= text.size();
    out.push_back({module.Name, module.Type, CodePage::ToUtf8(text, info.CodePage)});
  }
  return out;
}

}  // namespace Ruvex::Excel::Formats
