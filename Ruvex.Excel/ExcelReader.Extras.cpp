// The book-extras members of ExcelReader: defined names, VBA modules and Power
// Query queries, each read and failing on its own.
#include <algorithm>

#include "Ruvex.Core/Common/CaughtFailures.h"
#include "Ruvex.Core/Text/CaseFolding.h"
#include "Ruvex.Core/Text/Utf8.h"
#include "Ruvex.Excel/Crypto/WorkbookCrypto.h"
#include "Ruvex.Excel/Errors/PackageException.h"
#include "Ruvex.Excel/Errors/WorkbookFileException.h"
#include "Ruvex.Excel/ExcelReader.h"
#include "Ruvex.Excel/Formats/CompoundFile.h"
#include "Ruvex.Excel/Formats/FormatErrors.h"
#include "Ruvex.Excel/Formats/MemoryBudget.h"
#include "Ruvex.Excel/Ooxml/OoxmlParts.h"
#include "Ruvex.Excel/Ooxml/PowerQuerySource.h"
#include "Ruvex.Excel/Ooxml/VbaSource.h"
#include "Ruvex.Excel/Ooxml/WorkbookPart.h"
#include "Ruvex.Excel/Xls/XlsReader.h"

namespace Ruvex::Excel {

using Core::Model::BookExtras;
using Core::Model::DefinedName;
using Core::Model::PowerQuery;
using Core::Model::VbaModule;
using Password = ExcelReader::Password;

namespace {

// Package failures become workbook errors naming the path; a malformed part
// (XML, or damaged data marked with its part) becomes the corrupt-part error.
template <class Body>
auto MappingPackageFailures(const std::string& path, Body body) {
  try {
    return body();
  } catch (const PackageException& e) {
    // WithPath yields an exception pointer, so the error is rethrown with the path added instead
    // of being wrapped in another one.
    std::rethrow_exception(e.WithPath(path));
  } catch (const Formats::XmlParseException& e) {
    throw CorruptWorkbookException::MalformedPart(path, e.PartName(), std::current_exception());
  } catch (const Formats::InvalidDataException& e) {
    // Without a part name there is nothing to put in a corrupt-part error, so the original
    // exception goes on unchanged.
    if (!e.PartName()) throw;
    throw CorruptWorkbookException::MalformedPart(path, e.PartName(), std::current_exception());
  }
}

std::vector<DefinedName> ReadPackageDefinedNames(const std::string& path, const Password& password,
                                                 std::vector<std::string>& scopeNotes) {
  const auto archive = WorkbookCrypto::OpenPackage(path, password);
  return MappingPackageFailures(path, [&] { return WorkbookPart::ReadDefinedNames(*archive, scopeNotes); });
}

std::vector<VbaModule> ReadPackageVbaModules(const std::string& path, const Password& password) {
  const auto archive = WorkbookCrypto::OpenPackage(path, password);
  // Only the search for the part runs under the shared mapping. The read below has its own
  // handlers, because by then the part name is known here and need not come from the exception.
  const std::optional<std::string> part =
      MappingPackageFailures(path, [&] { return WorkbookPart::FindVbaProjectPart(*archive); });
  const Formats::ZipEntryInfo* entry = part ? OoxmlParts::GetPart(*archive, *part) : nullptr;
  // Two cases end here with an empty list: the workbook names no VBA project, or it names a part
  // that has no entry in the archive.
  if (!entry) return {};
  try {
    return VbaSource::Read(archive->ReadAll(*entry, OoxmlParts::LoadLimit));
  } catch (const Formats::CompoundFileException&) {
    // A damaged project is a corrupt part, as malformed XML is.
    throw CorruptWorkbookException::MalformedPart(path, *part, std::current_exception());
  } catch (const Formats::InvalidDataException&) {
    throw CorruptWorkbookException::MalformedPart(path, *part, std::current_exception());
  }
}

std::vector<PowerQuery> ReadPackagePowerQueries(const std::string& path, const Password& password) {
  const auto archive = WorkbookCrypto::OpenPackage(path, password);
  // The pointers refer to entries of the archive, so the candidates must not outlive it.
  std::vector<std::pair<std::string, const Formats::ZipEntryInfo*>> candidates;
  for (const Formats::ZipEntryInfo& e : archive->Entries()) {
    std::string name = Formats::EntryPath(e);
    if (ExcelReader::IsCustomXmlItem(name)) candidates.emplace_back(std::move(name), &e);
  }
  // Sorting makes the choice independent of the order in the zip, since the first item that holds
  // queries wins. The order is by text, not by number: customXml/item10.xml is tried before
  // customXml/item2.xml.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const auto& a, const auto& b) { return Core::Text::CompareUtf16Ordinal(a.first, b.first) < 0; });
  for (const auto& [name, entry] : candidates) {
    try {
      const auto reader = archive->Open(*entry, OoxmlParts::LoadLimit);
      // An empty result means the item holds something other than query data, and the search moves
      // on. The first hit ends it, so queries are not merged across items.
      if (auto queries = PowerQuerySource::TryRead(*reader)) return std::move(*queries);
    } catch (Formats::MalformedDataException& e) {
      // Damaged data inside the item (its own zip) is a malformed part too.
      OoxmlParts::NoteMalformedPart(e, name);
      // The bare throw passes on the same exception object, caught by non-const reference so that
      // the part noted on it reaches MappingPackageFailures.
      throw;
    }
  }
  return {};
}

template <class Read>
auto WithPowerQueryPath(const std::string& path, Read read) {
  return MappingPackageFailures(path, read);
}

// Runs one read and turns any exception into a report under stepTag plus a null result. An empty
// vector stays non-null, which is how ReadExtras tells "has none" from "could not be read".
template <class T, class Read>
std::shared_ptr<const std::vector<T>> Guarded(std::string_view stepTag, Read read) {
  try {
    return std::make_shared<const std::vector<T>>(read());
  } catch (...) {
    Core::Common::CaughtFailures::Report(std::current_exception(), stepTag);
    return nullptr;
  }
}

}  // namespace

// Opens a legacy file once and shares it among the three reads, while a package is opened anew by
// each of them. Since each read runs inside Guarded, a damaged VBA project still leaves the names
// and queries usable.
BookExtras ExcelReader::ReadExtras(const std::string& path, const Password& password,
                                   BookReadDiagnostics& diagnostics) {
  const Formats::ReadBudget::Scope budget;
  std::unique_ptr<LegacyXlsFile> legacy;
  // Separates two meanings of a null legacy. With determined true the file is not a legacy
  // workbook and the package readers are called directly; with false the opening itself threw, and
  // the public readers try it again inside Guarded, where the failure is reported under the tag of
  // each step.
  bool determined = false;
  try {
    legacy = WorkbookCrypto::TryOpenLegacyXls(path, password);
    determined = true;
  } catch (...) {
    // Undetermined: each read below opens the file itself and meets the failure.
  }
  std::vector<std::string> scopeNotes;
  auto names = Guarded<DefinedName>("Excel.ReadNames", [&] {
    if (legacy) return XlsReader::ReadDefinedNames(*legacy, scopeNotes);
    return determined ? ReadPackageDefinedNames(path, password, scopeNotes)
                      : ReadDefinedNames(path, password, scopeNotes);
  });
  auto modules = Guarded<VbaModule>("Excel.ReadMacros", [&] {
    if (legacy) return XlsReader::ReadVbaModules(*legacy);
    return determined ? ReadPackageVbaModules(path, password) : ReadVbaModules(path, password);
  });
  auto queries = Guarded<PowerQuery>("Excel.ReadQueries", [&] {
    // Query reads go through the path mapping for legacy files too, unlike names and modules,
    // whose legacy reads throw their errors as they are.
    if (legacy) return WithPowerQueryPath(path, [&] { return XlsReader::ReadPowerQueries(*legacy); });
    return determined ? WithPowerQueryPath(path, [&] { return ReadPackagePowerQueries(path, password); })
                      : ReadPowerQueries(path, password);
  });
  // The legacy file is shared by the three reads above, so it can be released only after the last
  // of them.
  if (legacy) legacy->Dispose();

  std::vector<std::pair<std::string, std::string>> notices;
  // Scope notes are listed even when names is null: a read that noted two names and then threw
  // still gives two notices, next to the flag for unreadable names.
  for (const std::string& note : scopeNotes) notices.emplace_back(note, "Log.NameReason.ScopeNotFound");
  if (names) {
    for (const DefinedName& n : *names) {
      if (n.RefersToUnreadable) notices.emplace_back(n.QualifiedName(), "Log.NameReason.RefersUnreadable");
    }
  }
  // A null pointer becomes a true flag here. This has to run before the lists are moved into
  // extras below, as moving leaves them null.
  diagnostics = BookReadDiagnostics::ForExtras(!names, !modules, !queries, notices);
  BookExtras extras;
  // The three flags are set before the moves for the same reason: afterwards each list would look
  // unreadable.
  extras.NamesUnreadable = !names;
  extras.ModulesUnreadable = !modules;
  extras.QueriesUnreadable = !queries;
  extras.Names = std::move(names);
  extras.Modules = std::move(modules);
  extras.Queries = std::move(queries);
  return extras;
}

std::vector<DefinedName> ExcelReader::ReadDefinedNames(const std::string& path, const Password& password,
                                                       std::vector<std::string>& scopeNotes) {
  // The caller may pass in a vector that was used before, so old notes are dropped before anything
  // can throw.
  scopeNotes.clear();
  const Formats::ReadBudget::Scope budget;
  if (auto legacy = WorkbookCrypto::TryOpenLegacyXls(path, password)) {
    return XlsReader::ReadDefinedNames(*legacy, scopeNotes);
  }
  return ReadPackageDefinedNames(path, password, scopeNotes);
}

std::vector<VbaModule> ExcelReader::ReadVbaModules(const std::string& path, const Password& password) {
  const Formats::ReadBudget::Scope budget;
  if (auto legacy = WorkbookCrypto::TryOpenLegacyXls(path, password)) return XlsReader::ReadVbaModules(*legacy);
  return ReadPackageVbaModules(path, password);
}

// The whole body, including the check for a legacy file, runs under the path mapping, so failures
// of either format leave with the workbook path where the mapping applies.
std::vector<PowerQuery> ExcelReader::ReadPowerQueries(const std::string& path, const Password& password) {
  const Formats::ReadBudget::Scope budget;
  return WithPowerQueryPath(path, [&] {
    if (auto legacy = WorkbookCrypto::TryOpenLegacyXls(path, password)) return XlsReader::ReadPowerQueries(*legacy);
    return ReadPackagePowerQueries(path, password);
  });
}

// Accepts XML files directly inside the folder, ignoring case. For customXml/item1.xml the rest is
// item1.xml, which passes. customXml/_rels/item1.xml.rels is refused for its second slash, and
// customXml/itemProps1.xml for its prefix.
bool ExcelReader::IsCustomXmlItem(std::string_view path) {
  constexpr std::string_view folder = "customXml/";
  if (path.size() <= 9 || path.size() < folder.size()) return false;
  if (!Core::Text::EqualsOrdinalIgnoreCase(path.substr(0, folder.size()), folder)) return false;
  const std::string_view file = path.substr(folder.size());
  if (file.find('/') != std::string_view::npos) return false;
  // The length test comes first because size() is unsigned: for a shorter name, subtracting 4
  // would wrap round to a huge offset and substr would throw.
  if (file.size() < 4 || !Core::Text::EqualsOrdinalIgnoreCase(file.substr(file.size() - 4), ".xml")) return false;
  constexpr std::string_view props = "itemProps";
  return !(file.size() >= props.size() && Core::Text::EqualsOrdinalIgnoreCase(file.substr(0, props.size()), props));
}

}  // namespace Ruvex::Excel
