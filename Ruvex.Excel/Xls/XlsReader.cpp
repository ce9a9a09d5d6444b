/*
 * Reads an opened legacy workbook in two ways. Sheets, the sheet list and defined names come from
 * the record stream: Process fetches it, Pump feeds its records to a listener, and the listener
 * builds the result once the pumping ends. Macros, queries and drawings are read straight from the
 * compound file. Both ways run under DiagnosingContainer, which turns damage in the container or
 * its records into workbook errors.
 */
#include "Ruvex.Excel/Xls/XlsReader.h"

#include <algorithm>

#include "Ruvex.Core/Common/CaughtFailures.h"
#include "Ruvex.Core/Common/UserSideException.h"
#include "Ruvex.Core/Text/CaseFolding.h"
#include "Ruvex.Core/Text/Utf8.h"
#include "Ruvex.Excel/Crypto/WorkbookCrypto.h"
#include "Ruvex.Excel/Errors/WorkbookFileException.h"
#include "Ruvex.Excel/Formats/FormatErrors.h"
#include "Ruvex.Excel/Formats/LittleEndian.h"
#include "Ruvex.Excel/Ooxml/PowerQuerySource.h"
#include "Ruvex.Excel/Ooxml/VbaSource.h"
#include "Ruvex.Excel/Xls/CellCollector.h"
#include "Ruvex.Excel/Xls/Formula/XlsFormulaRenderer.h"
#include "Ruvex.Excel/Xls/Records/BiffFragments.h"
#include "Ruvex.Excel/Xls/Records/SubstreamTracker.h"
#include "Ruvex.Excel/Xls/Records/XlsBiffVersion.h"
#include "Ruvex.Excel/Xls/Records/XlsRecordRepair.h"
#include "Ruvex.Excel/Xls/StubWorkbookCollector.h"
#include "Ruvex.Localization/Loc.h"

namespace Ruvex::Excel {

using Core::Model::DefinedName;
using Core::Model::SheetKind;
using Formats::LoadU16;
using namespace Xls;

namespace {

// "Workbook" is tried first, so a file with both streams is read from that one.
const Formats::CfbEntry& WorkbookStreamEntry(const Formats::CompoundFile& plain) {
  const Formats::CfbEntry* stream = plain.Find(plain.Root(), "Workbook");
  if (!stream) stream = plain.Find(plain.Root(), "Book");
  if (!stream) throw Formats::CompoundFileException("the compound file holds no workbook stream");
  return *stream;
}

std::string ReadWorkbookStream(const Formats::CompoundFile& plain) {
  return plain.ReadStream(WorkbookStreamEntry(plain));
}

// The globals of every BIFF8 book list at least one sheet: a stream without
// a BOUNDSHEET (empty, or a BOF alone) is damage, not a book without sheets.
void RequireSheetList(LegacyXlsFile& file, std::size_t listed) {
  if (listed > 0) return;
  throw CorruptWorkbookException::UnreadablePart(
      file.Path(), WorkbookStreamEntry(file.Plain()).Name,
      std::make_exception_ptr(XlsRecordException("the workbook stream lists no sheet")));
}

// The sheet list: BOUNDSHEET names and the kind of each sheet substream,
// read until the last sheet's kind is known.
class SheetNameCollector final : public XlsRecordListener {
 public:
  explicit SheetNameCollector(std::string path) : path_(std::move(path)) {}

  bool ProcessRecord(const BiffRecord& r) override {
    switch (r.Sid) {
      case Sid::Eof:
        tracker_.OnEof();
        break;
      // The records after a FILEPASS are encrypted, so reading ends here. Process decides whether
      // this means a missing password or damage.
      case Sid::FilePass:
        throw EncryptedWorkbookException(path_);
      case Sid::WsBool:
        tracker_.OnWsBool(r.Body);
        break;
      case Sid::BoundSheet:
        names_.push_back(XlsLinkTable::BoundSheetName(r));
        break;
      case Sid::Bof:
        tracker_.OnBof(r.Body);
        break;
      default:
        break;
    }
    // Equal counts alone do not end the reading: the last sheet's BOF makes them equal, but its
    // kind may still depend on a WSBOOL record further on. The test for names keeps the reading
    // going before the first BOUNDSHEET.
    return !names_.empty() && static_cast<int>(names_.size()) == tracker_.SheetCount() && tracker_.KindSettled();
  }

  std::size_t SheetListCount() const noexcept { return names_.size(); }

  XlsReader::SheetInfoList Infos() const {
    // Names and substreams are paired by position only, so with unequal counts a name could be
    // given the kind of another sheet.
    if (static_cast<int>(names_.size()) != tracker_.SheetCount()) {
      throw CorruptWorkbookException::SheetCountMismatch(path_);
    }
    XlsReader::SheetInfoList infos;
    for (int i = 0; i < tracker_.SheetCount(); ++i) {
      // Sheets of other kinds are left out, so a position in the result is not a sheet index.
      if (tracker_.IsWorksheetAt(i)) infos.emplace_back(names_[static_cast<std::size_t>(i)], SheetKind::Worksheet);
      if (tracker_.IsChartAt(i)) infos.emplace_back(names_[static_cast<std::size_t>(i)], SheetKind::ChartSheet);
    }
    return infos;
  }

 private:
  std::string path_;
  std::vector<std::string> names_;
  SubstreamTracker tracker_;
};

// Defined names, with the query-table names of the sheets that would hide them.
class NameCollector final : public XlsRecordListener {
 public:
  explicit NameCollector(std::string path) : path_(std::move(path)), stub_(nop_) {}

  bool ProcessRecord(const BiffRecord& r) override {
    switch (r.Sid) {
      case Sid::Eof:
        tracker_.OnEof();
        break;
      case Sid::Name:
        names_.push_back(XlsNameRecord::Parse(r));
        break;
      case Sid::FilePass:
        throw EncryptedWorkbookException(path_);
      case Sid::BoundSheet:
        sheetNames_.push_back(XlsLinkTable::BoundSheetName(r));
        break;
      case Sid::Qsi:
        // The sheet index is kept with the name, because a query table hides only names scoped to
        // its own sheet.
        if (tracker_.AtSheetTopLevel()) {
          if (auto name = XlsReader::ParseQsiName(r.Serialized())) {
            queryTables_.emplace_back(tracker_.SheetIndex(), std::move(*name));
          }
        }
        break;
      case Sid::Bof:
        ++bofCount_;
        tracker_.OnBof(r.Body);
        // The second BOF ends the globals, where the names are. Unless one of them is a visible
        // name scoped to a sheet, no query table can matter and the sheets need not be read.
        if (bofCount_ == 2 && std::none_of(names_.begin(), names_.end(), IsQueryTableCandidate)) return true;
        break;
      default:
        break;
    }
    // The stub gets the globals alone: the BOF of the first sheet has already raised the count to
    // 2.
    if (bofCount_ < 2) stub_.ProcessRecord(r);
    return false;
  }

  // SheetNumber counts from 1, and 0 means the whole workbook.
  static bool IsQueryTableCandidate(const XlsNameRecord& n) {
    return n.SheetNumber > 0 && !n.IsHidden() && !n.IsBuiltIn();
  }

  bool IsHidden(const XlsNameRecord& n) const {
    if (n.IsHidden()) return true;
    if (n.SheetNumber == 0) return false;
    return std::any_of(queryTables_.begin(), queryTables_.end(), [&](const auto& q) {
      // The tracker's sheet index counts from 0, so a name with SheetNumber 3 is compared with the
      // query tables of sheet 2.
      return q.first == n.SheetNumber - 1 && Core::Text::EqualsOrdinalIgnoreCase(q.second, n.Text);
    });
  }

  std::vector<DefinedName> Build(std::vector<std::string>& scopeNotes) const {
    // Process may run the pass a second time over a repaired stream; without this the notes of the
    // first run would stay.
    scopeNotes.clear();
    std::vector<DefinedName> out;
    if (names_.empty()) return out;
    std::optional<XlsLinkTable> stub;
    // Without the stub the names are still listed, each with RefersToUnreadable set, so a failure
    // here is reported and not raised.
    try {
      stub = stub_.GetStubWorkbook();
    } catch (...) {
      Core::Common::CaughtFailures::Report(std::current_exception(), "Excel.Xls.NameStub");
    }
    for (const XlsNameRecord& n : names_) {
      if (n.IsBuiltIn() || n.Text.empty() || DefinedName::IsReserved(n.Text) || IsHidden(n)) continue;
      std::vector<Ptg> tokens;
      bool decoded = true;
      try {
        tokens = PtgDecoder::Decode(n.Tokens, n.Extra);
      } catch (const XlsFormulaException&) {
        decoded = false;
      }
      // A name that decodes to no tokens refers to nothing and is dropped. One that cannot be
      // decoded is kept and marked below.
      if (decoded && tokens.empty()) continue;
      DefinedName name;
      name.Name = n.Text;
      if (n.SheetNumber >= 1) {
        // A scope number past the sheet list, such as 4 in a book of 3 sheets, does not cost the
        // name: it is kept without a scope, flagged and noted.
        if (sheetNames_.size() < n.SheetNumber) {
          scopeNotes.push_back(n.Text);
          name.ScopeUnreadable = true;
        } else {
          name.Scope = sheetNames_[n.SheetNumber - 1u];
        }
      }
      std::optional<std::string> refersTo;
      if (stub && decoded) {
        try {
          refersTo = XlsFormulaRenderer::ToFormulaString(*stub, tokens);
        } catch (const XlsFormulaException&) {
        }
      }
      name.RefersTo = refersTo.value_or(std::string());
      name.RefersToUnreadable = !refersTo;
      out.push_back(std::move(name));
    }
    return out;
  }

 private:
  std::string path_;
  // Must be declared before stub_, which is constructed from it.
  NopListener nop_;
  StubWorkbookCollector stub_;
  std::vector<XlsNameRecord> names_;
  std::vector<std::string> sheetNames_;
  SubstreamTracker tracker_;
  int bofCount_ = 0;
  std::vector<std::pair<int, std::string>> queryTables_;
};

}  // namespace

// Has to list the records SheetNameCollector handles: as the filter of ReadSheetInfos, it decides
// what reaches that collector.
bool XlsReader::IsSheetListRecord(std::uint16_t sid) noexcept {
  return sid == Sid::Eof || sid == Sid::FilePass || sid == Sid::WsBool || sid == Sid::BoundSheet || sid == Sid::Bof;
}

// Offsets include the four-byte record header: the character count is at 14, the flag at 16 and
// the text from 17. Five wide characters need 27 bytes, five narrow ones 22; a shorter record
// gives no name.
std::optional<std::string> XlsReader::ParseQsiName(std::string_view b) {
  if (b.size() <= 16) return std::nullopt;
  const std::size_t n = LoadU16(b, 14);
  if (n == 0) return std::nullopt;
  const bool wide = (static_cast<unsigned char>(b[16]) & 0x01) != 0;
  const std::size_t length = wide ? 2 * n : n;
  if (b.size() < length + 17) return std::nullopt;
  const std::string_view chars = b.substr(17, length);
  if (wide) return Utf16LeToUtf8(chars);
  std::string out;
  AppendLatin1(out, chars);
  return out;
}

void XlsReader::Pump(const std::string& path, std::string_view stream, XlsRecordListener& listener,
                     const BiffRecordReader::Filter& filter) {
  BiffRecordReader reader(stream, filter);
  BiffRecord record;
  bool first = true;
  while (reader.Next(record)) {
    // Only the first record can tell the older format, so later ones are not tested for it.
    if (first && XlsBiffVersion::IsBiff5(record.Sid, record.Body)) {
      throw UnsupportedWorkbookFormatException(path, Localization::Loc::Get("Excel.FormatLabel.Biff5"));
    }
    first = false;
    // Checked before the listener sees the record. The exception makes Process try a repaired
    // copy.
    if (!XlsRecordRepair::IsReadable(record.Sid, record.Body)) {
      throw XlsRecordException("record " + std::to_string(record.Sid) + " at offset " + std::to_string(record.Offset) +
                               " cannot be read");
    }
    // Records after the listener's stop are neither read nor checked, so damage further on does
    // not fail the pass.
    if (listener.ProcessRecord(record)) break;
  }
}

void XlsReader::DiagnosingContainer(const std::string& path, const std::function<void()>& body) {
  try {
    body();
  } catch (const Core::Common::UserSideException&) {
    // Already worded for the user; wrapping it again would hide the real cause.
    throw;
  } catch (const std::bad_alloc&) {
    // Running out of memory says nothing about the file and must not be reported as damage.
    throw;
  } catch (...) {
    const std::exception_ptr failure = std::current_exception();
    // The container is asked first, since a fault there can also show up as an unreadable record.
    if (std::exception_ptr diagnosed = WorkbookCrypto::DiagnoseCfbFailure(path, failure)) {
      std::rethrow_exception(diagnosed);
    }
    // A damaged record is a damaged workbook to the user, not an internal fault.
    if (XlsRecordRepair::IsRecordFailure(failure)) {
      throw CorruptWorkbookException::UnreadablePart(path, std::nullopt, failure);
    }
    // Damaged compressed data or XML in the macros or queries: a corrupt
    // workbook, as in a package. A compound file that cannot be held again
    // once decrypted (entries whose names clash) is one too, though the file
    // itself reads.
    try {
      // Thrown again only to sort it by type; types not named here fall through to the end.
      std::rethrow_exception(failure);
    } catch (const Formats::MalformedDataException& e) {
      throw CorruptWorkbookException::MalformedPart(path, e.PartName(), failure);
    } catch (const Formats::CompoundFileException&) {
      throw CorruptWorkbookException::UnreadablePart(path, std::nullopt, failure);
    } catch (...) {
    }
    // The inner handler has ended, so this raises the failure first caught, with its type intact.
    throw;
  }
}

namespace {

// Process, without telling a second FILEPASS apart.
void ProcessPlain(LegacyXlsFile& file, const std::function<void(std::string_view)>& pass) {
  XlsReader::DiagnosingContainer(file.Path(), [&] {
    // A copy of its own, because Repair changes the bytes in place.
    std::string stream = ReadWorkbookStream(file.Plain());
    try {
      pass(stream);
      return;
    } catch (const Core::Common::UserSideException&) {
      throw;
    } catch (...) {
      // Other failures are not repairable and go to DiagnosingContainer as they are.
      if (!XlsRecordRepair::IsRecordFailure(std::current_exception())) throw;
      const std::exception_ptr first = std::current_exception();
      // With nothing repaired, a second pass would only fail in the same way.
      if (XlsRecordRepair::Repair(stream) == 0) std::rethrow_exception(first);
      pass(stream);
      // Reached only when the second pass succeeds; if that fails too, its own failure goes out.
      Core::Common::CaughtFailures::Report(first, "Excel.Xls.RepairedRecords");
    }
  });
}

}  // namespace

// The pass can run twice, so it should create its collector inside and assign its results, not
// append to them.
void XlsReader::Process(LegacyXlsFile& file, const std::function<void(std::string_view)>& pass) {
  try {
    ProcessPlain(file, pass);
  } catch (const EncryptedWorkbookException&) {
    // A FILEPASS record met in a stream the password opened is a second one.
    if (!file.Decrypted()) throw;
    throw CorruptWorkbookException::UnreadablePart(file.Path(), std::nullopt, std::current_exception());
  }
}

XlsReader::SheetInfoList XlsReader::ReadSheetInfos(LegacyXlsFile& file) {
  SheetInfoList infos;
  Process(file, [&](std::string_view stream) {
    SheetNameCollector collector(file.Path());
    Pump(file.Path(), stream, collector, IsSheetListRecord);
    // Must come before Infos: with no names and no sheets the counts agree, and an empty list
    // would pass for a result.
    RequireSheetList(file, collector.SheetListCount());
    infos = collector.Infos();
  });
  return infos;
}

namespace {

struct CellRead {
  std::vector<XlsReader::SheetPtr> Sheets;
  std::vector<std::string> Targets;
  bool Uses1904 = false;
};

CellRead ReadCells(LegacyXlsFile& file, bool readFormulas, const XlsReader::TargetSet& targets) {
  CellRead read;
  XlsReader::Process(file, [&](std::string_view stream) {
    CellCollector collector(file.Path(), readFormulas, targets);
    // The two need each other: the stub takes the records first and is built on the collector,
    // which then gets a pointer back to it. Both live only for this pass.
    StubWorkbookCollector stub(collector);
    collector.SetStub(&stub);
    BiffRecordReader::Filter filter;
    // Left empty when every sheet is wanted, so that no record is held back.
    if (targets) filter = [&collector](std::uint16_t sid) { return collector.Keep(sid); };
    XlsReader::Pump(file.Path(), stream, stub, filter);
    RequireSheetList(file, collector.SheetListCount());
    XlsDrawingScanner::Filter wanted;
    if (targets) wanted = [&collector](int index) { return collector.IsWantedSubstream(index); };
    // Drawings come from a second walk over the stream, limited to the same sheets as the cells.
    read.Sheets = collector.BuildSheets(XlsReader::ReadSheetEscherData(file, wanted));
    read.Targets = collector.TargetSheetNames();
    read.Uses1904 = collector.Uses1904();
  });
  return read;
}

}  // namespace

std::vector<XlsReader::SheetPtr> XlsReader::ReadSheets(LegacyXlsFile& file, bool readFormulas, bool& usesDate1904,
                                                       const TargetSet& sheetNames) {
  CellRead read = ReadCells(file, readFormulas, sheetNames);
  usesDate1904 = read.Uses1904;
  // A member of a local is not moved by a plain return, so the move spares a copy of the list.
  return std::move(read.Sheets);
}

XlsReader::SheetPtr XlsReader::ReadSheet(LegacyXlsFile& file, const std::string& sheetName, bool readFormulas,
                                         std::vector<std::string>& available) {
  // The comparison is exact, case included. The names are handed over even when no sheet matches,
  // so the caller can say what there is.
  CellRead read = ReadCells(file, readFormulas, [&](const std::string& name) { return name == sheetName; });
  available = std::move(read.Targets);
  for (SheetPtr& sheet : read.Sheets) {
    if (sheet->Name() == sheetName) return sheet;
  }
  return nullptr;
}

std::vector<DefinedName> XlsReader::ReadDefinedNames(LegacyXlsFile& file, std::vector<std::string>& scopeNotes) {
  std::vector<DefinedName> names;
  Process(file, [&](std::string_view stream) {
    NameCollector collector(file.Path());
    // No filter: the names and the stub need the globals, and the query tables sit in the sheets.
    Pump(file.Path(), stream, collector, {});
    names = collector.Build(scopeNotes);
  });
  return names;
}

std::vector<XlsSheetDrawing> XlsReader::ReadSheetEscherData(LegacyXlsFile& file,
                                                            const XlsDrawingScanner::Filter& filter) {
  std::vector<XlsSheetDrawing> drawings;
  // Has its own diagnosis because it can also be called outside Process.
  DiagnosingContainer(file.Path(), [&] { drawings = ReadSheetEscherDataCore(file.Plain(), filter); });
  return drawings;
}

std::vector<XlsSheetDrawing> XlsReader::ReadSheetEscherDataCore(const Formats::CompoundFile& file,
                                                                const XlsDrawingScanner::Filter& filter) {
  const std::string stream = ReadWorkbookStream(file);
  return XlsDrawingScanner::ScanSheetDrawings(stream, filter);
}

std::vector<Core::Model::VbaModule> XlsReader::ReadVbaModules(LegacyXlsFile& file) {
  std::vector<Core::Model::VbaModule> modules;
  DiagnosingContainer(file.Path(), [&] { modules = VbaSource::Read(file.Plain()); });
  return modules;
}

std::vector<Core::Model::PowerQuery> XlsReader::ReadPowerQueries(LegacyXlsFile& file) {
  std::vector<Core::Model::PowerQuery> queries;
  DiagnosingContainer(file.Path(), [&] { queries = ReadPowerQueriesCore(file.Plain()); });
  return queries;
}

std::vector<Core::Model::PowerQuery> XlsReader::ReadPowerQueriesCore(const Formats::CompoundFile& file) {
  const Formats::CfbEntry* store = file.Find(file.Root(), "MsoDataStore");
  // A workbook without this storage has no queries, which is not an error.
  if (!store || store->Kind == Formats::CfbEntryKind::Stream) return {};
  std::vector<const Formats::CfbEntry*> items;
  for (const Formats::CfbEntry* e : file.Children(*store)) {
    if (e->Kind == Formats::CfbEntryKind::Storage) items.push_back(e);
  }
  // Sorting by name makes the choice below independent of the order in which the container lists
  // its entries.
  std::stable_sort(items.begin(), items.end(), [](const Formats::CfbEntry* a, const Formats::CfbEntry* b) {
    return Core::Text::CompareUtf16Ordinal(a->Name, b->Name) < 0;
  });
  for (const Formats::CfbEntry* item : items) {
    const Formats::CfbEntry* stream = file.Find(*item, "Item");
    if (!stream || stream->Kind != Formats::CfbEntryKind::Stream) continue;
    // The first item that yields queries settles the result; later ones are not read.
    if (auto queries = PowerQuerySource::TryRead(file.ReadStream(*stream))) return std::move(*queries);
  }
  return {};
}

}  // namespace Ruvex::Excel
