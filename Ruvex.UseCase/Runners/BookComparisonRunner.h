#pragma once
// Compares two workbooks in two calls. Prepare reads both books and pairs
// their sheets; between the calls the desktop program may edit the pairing
// and options. Execute compares, paints the marked copies, writes the report
// and logs every step. Synchronous: callers run it on a worker thread.

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Ruvex.Core/Common/Progress.h"
#include "Ruvex.Core/Comparison/Books/BookComparison.h"
#include "Ruvex.Core/Comparison/ComparisonOptions.h"
#include "Ruvex.Core/Matching/Correspondence.h"
#include "Ruvex.Core/Matching/IMatcher.h"
#include "Ruvex.Core/Model/BookExtras.h"
#include "Ruvex.Core/Model/Sheet.h"
#include "Ruvex.Excel/Crypto/WorkbookCrypto.h"
#include "Ruvex.Excel/Errors/BookReadDiagnostics.h"
#include "Ruvex.Excel/Painting/Planning/PaintColors.h"
#include "Ruvex.Excel/Painting/Planning/PaintOutputSpec.h"
#include "Ruvex.UseCase/RunLog/LogEntry.h"
#include "Ruvex.UseCase/Runners/SourceStamp.h"

namespace Ruvex::UseCase {

using SheetNamePair = std::pair<std::string, std::string>;

// Two workbooks read and their sheets paired, ready to be compared.
struct BookComparisonContext {
  using Sheets = std::vector<std::shared_ptr<const Core::Model::Sheet>>;
  using OptText = std::optional<std::string>;

  std::string SrcA;
  std::string SrcB;
  Sheets SheetsA;
  Sheets SheetsB;
  Core::Comparison::ComparisonOptions Options;
  Core::Matching::Pairing AutoPairing;
  OptText PasswordA;
  OptText PasswordB;
  Excel::BookReadDiagnostics ReadDiagnostics = Excel::BookReadDiagnostics::Empty();
  bool DateSystemsDiffer = false;
  SourceStamp StampA;
  SourceStamp StampB;
  Core::Model::BookExtras ExtrasA;
  Core::Model::BookExtras ExtrasB;
  bool Uses1904A = false;
  // The decryption the reading opened, resumed by Execute: each protected
  // book is decrypted once for the whole comparison, and painting knows the
  // sources as they were read.
  Excel::WorkbookCrypto::KeptReuse Decryption;

  std::vector<std::string> SheetNamesA() const;
  std::vector<std::string> SheetNamesB() const;
  std::vector<Core::Model::SheetKind> SheetKindsA() const;
  std::vector<Core::Model::SheetKind> SheetKindsB() const;
  bool FuzzyMatchingFellBack() const;
  // Both stamps still equal fresh captures of the sources.
  bool SourcesUnchanged() const;
  // The same sheet names on both sides, in order (kinds not compared).
  bool StructureEquals(const BookComparisonContext& other) const;
  // The public members only.
  std::string ToString() const;

  friend bool operator==(const BookComparisonContext&, const BookComparisonContext&) = default;
};

struct BookComparisonResult {
  Core::Comparison::BookComparison::Ptr Comparison;  // with cells
  std::vector<std::string> OutputPaths;
  std::optional<std::string> ReportPath;
  Excel::BookReadDiagnostics ReadDiagnostics = Excel::BookReadDiagnostics::Empty();
  std::vector<SheetNamePair> LowMemorySheets;

  friend bool operator==(const BookComparisonResult&, const BookComparisonResult&) = default;
};

class BookComparisonRunner {
 public:
  using OptText = std::optional<std::string>;

  struct BookRead {
    BookComparisonContext::Sheets Sheets;
    Excel::BookReadDiagnostics Diagnostics = Excel::BookReadDiagnostics::Empty();
    bool Uses1904 = false;
    Core::Model::BookExtras Extras;

    BookRead WithoutCellStrikes() const;
    friend bool operator==(const BookRead&, const BookRead&) = default;
  };

  // Both books as a caller read them, with their passwords and the stamps
  // taken before the reading; a given pairing is kept as it is.
  struct BooksRead {
    const std::string& SrcA;
    const std::string& SrcB;
    const Core::Comparison::ComparisonOptions& Options;
    const BookRead& ReadA;
    const BookRead& ReadB;
    const OptText& PasswordA;
    const OptText& PasswordB;
    const SourceStamp& StampA;
    const SourceStamp& StampB;
    const std::optional<Core::Matching::Pairing>& Pairing;
  };

  // Refuses a book compared with itself before reading; reading failures of
  // A come first and pass unchanged. A given pairing is kept as it is.
  static BookComparisonContext Prepare(const std::string& srcA, const std::string& srcB,
                                       const Core::Comparison::ComparisonOptions& options,
                                       const OptText& passwordA = std::nullopt, const OptText& passwordB = std::nullopt,
                                       const std::optional<Core::Matching::Pairing>& pairing = std::nullopt);
  // For callers that read the books themselves.
  static BookComparisonContext Prepare(const BooksRead& books);
  static BookRead Read(const std::string& path, const Core::Comparison::ComparisonOptions& options,
                       const OptText& password, bool withExtras,
                       const std::optional<std::set<std::string>>& onlySheets = std::nullopt);
  // Reads the (path, password) books side by side, extras included; the
  // failure of the first book in the list that failed comes out.
  static std::vector<BookRead> ReadSideBySide(const std::vector<std::pair<std::string, OptText>>& books,
                                              const Core::Comparison::ComparisonOptions& options);
  static std::unique_ptr<Core::Matching::IMatcher<std::string>> SheetNameMatcher(
      const Core::Comparison::ComparisonOptions& options);
  // Strikes are dropped on every side when any side's styles were unreadable.
  static std::pair<BookRead, BookRead> WithoutStrikesIfStylesUnknown(const BookRead& readA, const BookRead& readB);

  struct ExecuteSettings {
    bool WriteReport = true;
    std::optional<Core::Comparison::ComparisonOptions> Options;  // the context's when absent
    Core::Common::IProgress* Progress = nullptr;
    LogSink Log;
    std::optional<Excel::PaintOutputSpec> PaintOutput;
    bool ResetPaintedViews = false;
    bool WriteOutputs = true;
    bool ShowLegend = false;
    // Work that needs the comparison only, such as the caller's text and
    // record: run on another thread while the copies are painted, once the
    // result folder exists. Execute returns or throws only after it ended; it
    // raises its failure after painting.
    std::function<void(const Core::Comparison::BookComparison::Ptr&)> BesidePainting;
  };
  struct RunSettings {
    OptText PasswordA;
    OptText PasswordB;
    // Its progress is the whole run's, reading included.
    ExecuteSettings Execute;
  };
  // Reads, pairs the sheets automatically and executes, in one call.
  static BookComparisonResult Run(const std::string& srcA, const std::string& srcB,
                                  const Core::Comparison::ComparisonOptions& options, const std::string& outputDir,
                                  const Excel::PaintColors& colors, const RunSettings& settings);
  // Compares under the final pairing, paints both copies into `outputDir`
  // (a result folder) and writes the report there.
  static BookComparisonResult Execute(const BookComparisonContext& ctx, const Core::Matching::Pairing& pairing,
                                      const std::string& outputDir, const Excel::PaintColors& colors,
                                      const ExecuteSettings& settings);
};

}  // namespace Ruvex::UseCase
