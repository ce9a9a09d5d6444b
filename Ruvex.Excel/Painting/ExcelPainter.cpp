/*
 * Turns a paint request into a finished copy in two steps that meet in Prepared::State. Prepare
 * checks the arguments, opens the source, makes sure it is unchanged and either paints a legacy
 * book whole or collects the routing of a package. Write then saves the legacy bytes, or streams
 * the package through a ZipWriter into a temporary sink and commits it. Failures inside the
 * source's content are translated into workbook errors that carry the source path.
 */
#include "Ruvex.Excel/Painting/ExcelPainter.h"

#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Common/PathIdentity.h"
#include "Ruvex.Excel/Crypto/WorkbookCrypto.h"
#include "Ruvex.Excel/Errors/PackageException.h"
#include "Ruvex.Excel/Errors/WorkbookFileException.h"
#include "Ruvex.Excel/Formats/CompoundFile.h"
#include "Ruvex.Excel/Formats/FormatErrors.h"
#include "Ruvex.Excel/Formats/ZipSink.h"
#include "Ruvex.Excel/Formats/ZipWriter.h"
#include "Ruvex.Excel/Painting/Legacy/XlsPainter.h"
#include "Ruvex.Excel/Painting/Package/PackageRouting.h"
#include "Ruvex.Excel/Painting/Package/PackageWriter.h"
#include "Ruvex.Excel/Xls/Records/BiffRecord.h"

namespace Ruvex::Excel {

namespace {

// Packs local time as ZIP entries store it: year since 1980, month and day in the high half, then
// hour, minute and seconds halved. 10:30:20 gives (10 << 11) | (30 << 5) | 10, which is 0x53CA;
// odd seconds are rounded down.
std::uint32_t DosNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900, so values below 80 lie before the first year the format can hold.
  // They become the first day of 1980, as a negative year would spill over the other fields.
  if (local.tm_year < 80) return (1u << 21) | (1u << 16);
  return (static_cast<std::uint32_t>(local.tm_year - 80) << 25) | (static_cast<std::uint32_t>(local.tm_mon + 1) << 21) |
         (static_cast<std::uint32_t>(local.tm_mday) << 16) | (static_cast<std::uint32_t>(local.tm_hour) << 11) |
         (static_cast<std::uint32_t>(local.tm_min) << 5) | (static_cast<std::uint32_t>(local.tm_sec) / 2);
}

void RefuseExisting(const std::string& dstPath) {
  struct stat st;
  // lstat looks at the name itself, so a symbolic link whose target is gone also counts as
  // existing. This is an early refusal; the commit of the sink still does not replace a file that
  // appears later.
  if (::lstat(dstPath.c_str(), &st) == 0) {
    throw std::system_error(EEXIST, std::generic_category(), "the painted copy already exists: " + dstPath);
  }
}

// Painting from a source that changed since the run read it would put the
// marks of the comparison on other content.
void RefuseChangedSource(const std::string& srcPath) {
  if (!WorkbookCrypto::UnchangedSinceRead(srcPath)) throw WorkbookChangedException(srcPath);
}

// Workbook-level meaning for failures met inside the package.
template <class F>
auto TranslatingPackageFailures(const std::string& srcPath, F step) {
  // The original failure is kept inside the new one. Types not listed here, such as the
  // std::system_error for an existing destination, pass unchanged.
  try {
    return step();
  } catch (const Formats::MalformedDataException&) {
    throw CorruptWorkbookException::UnreadablePart(srcPath, std::nullopt, std::current_exception());
  } catch (const PackageException& failure) {
    std::rethrow_exception(failure.WithPath(srcPath));
  }
}

// The same for a legacy book: records or containers that cannot be read,
// named where the failure names the record or the stream.
template <class F>
auto TranslatingLegacyFailures(const std::string& srcPath, F step) {
  // An empty name becomes none, so the error does not claim to know the record or stream.
  auto named = [](const std::string& name) { return name.empty() ? std::nullopt : std::optional<std::string>(name); };
  try {
    return step();
  } catch (const Xls::XlsRecordException& e) {
    throw CorruptWorkbookException::UnreadablePart(srcPath, named(e.Record()), std::current_exception());
  } catch (const Formats::CompoundFileException& e) {
    throw CorruptWorkbookException::UnreadablePart(srcPath, named(e.Stream()), std::current_exception());
  }
}

}  // namespace

// Holds copies of the paths, colours and reveal settings, because PaintRequest is made of
// references that may be gone by the time of Write. Either Legacy is set and Package is null with
// an empty Routing, or Package and Routing are filled and Legacy is none.
struct ExcelPainter::Prepared::State {
  std::string SrcPath;
  std::string DstPath;
  PaintColors Colors;
  PaintRevealSpec Reveal;
  std::unique_ptr<Formats::ZipArchive> Package;
  PackageRouting Routing;
  bool Written = false;
  // A legacy copy, painted whole when prepared; written as it is.
  std::optional<XlsPainter::Copy> Legacy;
};

ExcelPainter::Prepared::Prepared(std::unique_ptr<State> state) : state_(std::move(state)) {}
// The special members are defined here because the header only declares State, and unique_ptr
// needs the complete type to destroy it. A moved-from object has a null state and must not be
// asked for its sheet or written.
ExcelPainter::Prepared::Prepared(Prepared&&) noexcept = default;
ExcelPainter::Prepared& ExcelPainter::Prepared::operator=(Prepared&&) noexcept = default;
ExcelPainter::Prepared::~Prepared() = default;

// The reference points into the state and lives as long as the object that owns it.
const std::optional<std::string>& ExcelPainter::Prepared::ActiveSheet() const {
  return state_->Legacy ? state_->Legacy->Outcome.ActiveSheet : state_->Routing.ActiveSheet;
}

PaintOutcome ExcelPainter::Prepared::Write() {
  if (state_->Written) throw std::logic_error("a prepared copy is written once");
  // Set before the work starts, so a write that throws uses up the object as well; a new attempt
  // needs a new Prepare.
  state_->Written = true;
  State& s = *state_;
  if (s.Legacy) {
    // All painting was done in Prepare, so only the saving can fail here, and that failure passes
    // untranslated.
    XlsPainter::Save(s.Legacy->Bytes, std::filesystem::absolute(s.DstPath).string());
    return s.Legacy->Outcome;
  }
  return TranslatingPackageFailures(s.SrcPath, [&] {
    // A relative destination is resolved against the working directory at the time of Write, not
    // of Prepare.
    const std::filesystem::path full = std::filesystem::absolute(s.DstPath);
    // Built as a hidden file in the destination folder, readable by the owner
    // only (a copy of a protected workbook is stored decrypted), and moved onto
    // the destination without replacing anything; dropped on any failure.
    Formats::TemporaryFileSink sink(full.string());
    std::vector<UnpaintedElement> unpainted;
    {
      // The inner block ends the writer's life before the commit, and Finish must run first so
      // that the archive is complete when it is moved into place.
      Formats::ZipWriter zip(sink, DosNow(), ExcelPainter::CompressionLevel);
      unpainted = PackageWriter::WriteEntries(*s.Package, zip, s.Routing, s.Colors, s.Reveal);
      zip.Finish();
    }
    sink.Commit();

    PaintOutcome outcome;
    outcome.Unpainted = std::make_shared<const std::vector<UnpaintedElement>>(std::move(unpainted));
    outcome.ActiveSheet = s.Routing.ActiveSheet;
    outcome.StylesReduced = false;
    return outcome;
  });
}

ExcelPainter::Prepared ExcelPainter::Prepare(const PaintRequest& request) {
  // Named references, not a structured binding: the lambdas below capture them.
  const std::string& srcPath = request.SrcPath;
  const std::string& dstPath = request.DstPath;
  const SheetPlans& bySheet = request.BySheet;
  const PaintColors& colors = request.Colors;
  const PaintViewSpec& view = request.View;
  const PaintRevealSpec& reveal = request.Reveal;
  const std::optional<std::string>& password = request.Password;
  const bool showLegend = request.ShowLegend;
  // The arguments are checked before any file is touched.
  if (srcPath.empty()) throw Core::Common::ArgumentNullException("srcPath");
  if (dstPath.empty()) throw Core::Common::ArgumentNullException("dstPath");
  if (!bySheet) throw Core::Common::ArgumentNullException("bySheet");
  if (Core::Common::PathIdentity::SameFullPath(srcPath, dstPath)) {
    throw Core::Common::ArgumentException("dstPath", "コピー元とコピー先は異なるパスである必要があります。");
  }
  // An empty result means the source is not a legacy book, and the package route below takes over.
  if (auto legacy = WorkbookCrypto::TryOpenLegacyXls(srcPath, password)) {
    // Checked after opening, so that a change between the run's read and this open is noticed as
    // well.
    RefuseChangedSource(srcPath);
    RefuseExisting(dstPath);
    auto copy = TranslatingLegacyFailures(srcPath, [&] {
      return XlsPainter::Paint(*legacy, {bySheet, colors, view, reveal, showLegend});
    });
    legacy->Dispose();
    auto state = std::make_unique<Prepared::State>(
        Prepared::State{srcPath, dstPath, colors, reveal, nullptr, PackageRouting{}, false, std::move(copy)});
    return Prepared(std::move(state));
  }
  return TranslatingPackageFailures(srcPath, [&] {
    auto package = WorkbookCrypto::OpenPackage(srcPath, password);
    RefuseChangedSource(srcPath);
    // Routing comes before the destination check, so when both would fail the routing failure is
    // the one reported.
    auto routing = PackageRouting::Collect(*package, srcPath, bySheet, colors, view, reveal, showLegend);
    RefuseExisting(dstPath);
    return Prepared(std::make_unique<Prepared::State>(
        Prepared::State{srcPath, dstPath, colors, reveal, std::move(package), std::move(routing), false}));
  });
}

PaintOutcome ExcelPainter::Paint(const PaintRequest& request) { return Prepare(request).Write(); }

}  // namespace Ruvex::Excel
