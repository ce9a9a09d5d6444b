// Reading both workbooks of one file pair, with a per-side text for the sides
// that could not be read.
#include "Ruvex.UseCase/Runners/Folders/FolderPairReader.h"

#include <new>
#include <system_error>

#include "Ruvex.Core/Common/FullPath.h"
#include "Ruvex.Core/Common/RunCancellation.h"
#include "Ruvex.Excel/Crypto/WorkbookCrypto.h"
#include "Ruvex.Excel/Errors/WorkbookFileException.h"
#include "Ruvex.Excel/Formats/MemoryBudget.h"
#include "Ruvex.UseCase/Runners/Folders/VirtualPaths.h"
#include "Ruvex.UseCase/Runners/SourceStamp.h"
#include "Ruvex.UseCase/Telemetry/ErrorReporting.h"
#include "Ruvex.UseCase/Telemetry/FailureClassifier.h"

namespace Ruvex::UseCase {

namespace {

bool IsFolderAccessError(const std::error_code& code) {
  return code == std::errc::permission_denied || code == std::errc::operation_not_permitted;
}

}  // namespace

std::optional<BookComparisonRunner::BookRead> FolderPairReader::TryRead(
    const std::string& path, const Core::Comparison::ComparisonOptions& options, const OptText& password, char side,
    std::vector<ReadFailure>& failures) {
  if (VirtualPaths::Contains(path)) {
    failures.push_back({side, path, std::make_exception_ptr(Excel::FolderUnreadableException(path, nullptr))});
    return std::nullopt;
  }
  try {
    return BookComparisonRunner::Read(path, options, password, true, std::nullopt);
  } catch (const std::bad_alloc&) {
    Telemetry::ErrorReporting::ReportCaught(std::current_exception(), "Folder.Read.OutOfMemory");
    failures.push_back(
        {side, path, std::make_exception_ptr(Excel::WorkbookOutOfMemoryException(path, std::current_exception()))});
  } catch (const Excel::WorkbookOutOfMemoryException&) {
    Telemetry::ErrorReporting::ReportCaught(std::current_exception(), "Folder.Read.OutOfMemory");
    failures.push_back({side, path, std::current_exception()});
  } catch (...) {
    // A cancelled run left the book unread on purpose.
    if (Core::Common::RunCancellation::IsRequested()) throw;
    failures.push_back({side, path, AsWorkbookFileException(path, std::current_exception())});
  }
  return std::nullopt;
}

std::optional<BookComparisonContext> FolderPairReader::ReadPair(const PairToRead& pair) {
  const auto& [pathA, pathB, options, passwords, pairing, unreadText, failures, tag, reportAll] = pair;
  unreadText.reset();
  failures.clear();
  const auto passwordA = Password(passwords, pathA);
  const auto passwordB = Password(passwords, pathB);
  const auto stampA = SourceStamp::Capture(pathA);
  const auto stampB = SourceStamp::Capture(pathB);
  std::vector<ReadFailure> found;
  std::optional<BookComparisonRunner::BookRead> readA, readB;
  {
    // Both reads of the pair and its painting share one decryption of each
    // protected book: the pair's context keeps the scope.
    auto decryption = Excel::WorkbookCrypto::BeginDecryptionReuse();
    // ...and one reading budget, as the books of a book comparison do.
    const Excel::Formats::ReadBudget::Scope budget;
    readA = TryRead(pathA, options, passwordA, 'A', found);
    readB = TryRead(pathB, options, passwordB, 'B', found);
    if (readA && readB)
      return BookComparisonRunner::Prepare({.SrcA = pathA,
                                            .SrcB = pathB,
                                            .Options = options,
                                            .ReadA = *readA,
                                            .ReadB = *readB,
                                            .PasswordA = passwordA,
                                            .PasswordB = passwordB,
                                            .StampA = stampA,
                                            .StampB = stampB,
                                            .Pairing = pairing});
  }
  readA.reset();
  readB.reset();
  if (reportAll) {
    ReportFailures(found, tag);
  } else {
    std::vector<ReadFailure> unexpected;
    for (const auto& failure : found)
      if (!Telemetry::FailureClassifier::IsUserSide(failure.Error)) unexpected.push_back(failure);
    ReportFailures(unexpected, tag);
  }
  unreadText = UnreadText(found);
  failures = std::move(found);
  return std::nullopt;
}

FolderPairReader::OptText FolderPairReader::Password(const PasswordMap* passwords, const std::string& path) {
  if (!passwords || passwords->empty()) return std::nullopt;
  auto it = passwords->find(path);
  // Keys given as full paths also find a file reached through "." or "..".
  if (it == passwords->end()) it = passwords->find(Core::Common::FullPath(path));
  if (it == passwords->end()) return std::nullopt;
  return it->second;
}

std::exception_ptr FolderPairReader::AsWorkbookFileException(const std::string& path, const std::exception_ptr& error) {
  if (!error) return nullptr;
  try {
    std::rethrow_exception(error);
  } catch (const std::system_error& e) {
    if (e.code() == std::errc::no_such_file_or_directory || e.code() == std::errc::not_a_directory)
      return std::make_exception_ptr(Excel::WorkbookFileNotFoundException(path, error));
    if (IsFolderAccessError(e.code()))
      return std::make_exception_ptr(Excel::WorkbookAccessDeniedException(path, error));
  } catch (...) {
  }
  return error;
}

}  // namespace Ruvex::UseCase
