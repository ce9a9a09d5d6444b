#pragma once
// Reading both workbooks of one file pair of a folder or tree run, and what
// a pair that cannot be read becomes: the failures reported, a per-side text
// without folder paths, and both files copied as they are. A pair that cannot
// be read never stops the run.

#include <exception>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Ruvex.Core/Comparison/ComparisonOptions.h"
#include "Ruvex.Core/Matching/Correspondence.h"
#include "Ruvex.Excel/Painting/Planning/PaintOutputSpec.h"
#include "Ruvex.UseCase/Runners/BookComparisonRunner.h"
#include "Ruvex.UseCase/Runners/Folders/MatchedBook.h"
#include "Ruvex.UseCase/Runners/Folders/ReadFailure.h"

namespace Ruvex::UseCase {

class FolderPairReader {
 public:
  using OptText = std::optional<std::string>;
  using PasswordMap = std::map<std::string, std::string>;

  // A pair to read, and where the sides that cannot be read are told.
  struct PairToRead {
    const std::string& PathA;
    const std::string& PathB;
    const Core::Comparison::ComparisonOptions& Options;
    const PasswordMap* Passwords;
    const std::optional<Core::Matching::Pairing>& Pairing;
    OptText& UnreadText;
    std::vector<ReadFailure>& Failures;
    std::string_view Tag;
    bool ReportAll;
  };
  // A pair that cannot be read: its names, its unread text, its sources with
  // their failures, and where its plain copies go when `Copy` is set.
  struct UnreadPair {
    const OptText& NameA;
    const OptText& NameB;
    const std::string& UnreadText;
    const std::string& PathA;
    const std::string& PathB;
    const std::vector<ReadFailure>& Failures;
    const std::string& ResultFolder;
    const Excel::PaintOutputSpec& Spec;
    bool Copy;
  };

  // Reads both books; when a side cannot be read, reports the failures under
  // `Tag` (with `ReportAll` off only those not the user's), fills `UnreadText`
  // (one entry per failed side) and `Failures`, and gives nothing.
  static std::optional<BookComparisonContext> ReadPair(const PairToRead& pair);
  // One side of ReadPair: absent, with its failure added, when it cannot be read.
  static std::optional<BookComparisonRunner::BookRead> TryRead(const std::string& path,
                                                               const Core::Comparison::ComparisonOptions& options,
                                                               const OptText& password, char side,
                                                               std::vector<ReadFailure>& failures);
  static OptText Password(const PasswordMap* passwords, const std::string& path);
  // Not-found and access failures become workbook errors; others unchanged.
  static std::exception_ptr AsWorkbookFileException(const std::string& path, const std::exception_ptr& error);

  // User-side failures go to the local log only, others are reported.
  static void ReportFailures(const std::vector<ReadFailure>& failures, std::string_view tag);
  // "Could not read A: reason  Could not read B: reason"
  static std::string UnreadText(const std::vector<ReadFailure>& failures);
  static std::string Reason(const ReadFailure& failure);
  // Every present path, full or as passed, replaced ignoring case by its file name.
  static std::string WithoutPaths(std::string message, const std::vector<OptText>& paths);
  static std::vector<std::string> RejectedPasswords(const std::vector<ReadFailure>& failures);
  static MatchedBook Unread(const UnreadPair& pair);
  // A plain copy under the target name, never over an existing file; absent
  // when it could not be made (nothing is then left behind).
  static OptText CopyAsIs(const std::string& source, const std::string& target);
};

}  // namespace Ruvex::UseCase
