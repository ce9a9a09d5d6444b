// What a file pair that cannot be read becomes: its failures reported, a
// per-side text without folder paths, and plain copies of both files.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "Ruvex.Core/Common/FailureText.h"
#include "Ruvex.Core/Text/CaseFolding.h"
#include "Ruvex.Core/Text/Utf8.h"
#include "Ruvex.Excel/Errors/WorkbookFileException.h"
#include "Ruvex.Excel/Formats/ZipSink.h"
#include "Ruvex.Excel/Painting/OutputNaming.h"
#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/Platform/FileSystem.h"
#include "Ruvex.UseCase/Runners/Folders/FolderPairReader.h"
#include "Ruvex.UseCase/Runners/Folders/VirtualPaths.h"
#include "Ruvex.UseCase/Telemetry/ErrorReporting.h"
#include "Ruvex.UseCase/Telemetry/FailureClassifier.h"

namespace fs = std::filesystem;
using Ruvex::Core::Comparison::BookPairComparison;
using Ruvex::Localization::Loc;

namespace Ruvex::UseCase {

namespace {

// Case-insensitive replacement of `needle` by `replacement`, one code point at a time.
std::string ReplaceIgnoringCase(const std::string& text, const std::string& needle, const std::string& replacement) {
  if (needle.empty()) return text;
  struct Point {
    std::size_t Begin;
    std::size_t End;
    std::string Upper;
  };
  auto points = [](const std::string& s) {
    std::vector<Point> out;
    std::size_t pos = 0;
    while (pos < s.size()) {
      const std::size_t begin = pos;
      Core::Text::DecodeNext(s, pos);
      out.push_back({begin, pos, Core::Text::ToUpperInvariant(std::string_view(s).substr(begin, pos - begin))});
    }
    return out;
  };
  const auto hay = points(text);
  const auto pin = points(needle);
  std::string out;
  std::size_t i = 0;
  while (i < hay.size()) {
    bool match = i + pin.size() <= hay.size();
    for (std::size_t k = 0; match && k < pin.size(); ++k) match = hay[i + k].Upper == pin[k].Upper;
    if (match) {
      out += replacement;
      i += pin.size();
    } else {
      out.append(text, hay[i].Begin, hay[i].End - hay[i].Begin);
      ++i;
    }
  }
  return out;
}

}  // namespace

void FolderPairReader::ReportFailures(const std::vector<ReadFailure>& failures, std::string_view tag) {
  for (const auto& failure : failures) {
    if (Telemetry::FailureClassifier::IsUserSide(failure.Error))
      Telemetry::ErrorReporting::WriteLocal(failure.Error, tag);
    else
      Telemetry::ErrorReporting::Report(failure.Error, tag);
  }
}

std::string FolderPairReader::Reason(const ReadFailure& failure) {
  try {
    if (failure.Error) std::rethrow_exception(failure.Error);
  } catch (const Excel::WorkbookFileException& e) {
    return e.Reason();
  } catch (const std::exception& e) {
    return WithoutPaths(e.what(), {failure.Path});
  } catch (...) {
  }
  return WithoutPaths(Core::Common::FailureText(failure.Error), {failure.Path});
}

std::string FolderPairReader::UnreadText(const std::vector<ReadFailure>& failures) {
  std::string text;
  for (const auto& failure : failures) {
    if (!text.empty()) text += "  ";
    text += Loc::Format("Text.Unread", std::string(1, failure.Side), Reason(failure));
  }
  return text;
}

std::string FolderPairReader::WithoutPaths(std::string message, const std::vector<OptText>& paths) {
  for (const auto& path : paths) {
    if (!path || path->empty()) continue;
    const std::string name = fs::path(*path).filename().string();
    const std::string full = fs::absolute(fs::path(*path)).lexically_normal().string();
    message = ReplaceIgnoringCase(message, full, name);
    message = ReplaceIgnoringCase(message, *path, name);
  }
  return message;
}

std::vector<std::string> FolderPairReader::RejectedPasswords(const std::vector<ReadFailure>& failures) {
  std::vector<std::string> paths;
  for (const auto& failure : failures) {
    try {
      if (failure.Error) std::rethrow_exception(failure.Error);
    } catch (const Excel::WrongWorkbookPasswordException&) {
      paths.push_back(failure.Path);
    } catch (...) {
    }
  }
  return paths;
}

FolderPairReader::OptText FolderPairReader::CopyAsIs(const std::string& source, const std::string& target) {
  if (VirtualPaths::Contains(source)) return std::nullopt;
  try {
    const std::string folder = fs::path(target).parent_path().string();
    if (!Platform::CreateFolders(folder.empty() ? "." : folder, 0700))
      throw std::system_error(errno ? errno : EIO, std::generic_category(), "cannot create the folder");
    // Refuse early so an existing copy is not even partly read again.
    if (fs::exists(fs::symlink_status(target))) throw std::system_error(EEXIST, std::generic_category());
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) throw std::system_error(errno, std::generic_category(), "cannot open the source");
    struct Closer {
      int fd;
      ~Closer() { ::close(fd); }
    } closer{in};
    // Written under a temporary name beside the target and moved onto it only
    // when complete, never over an existing file; a failure leaves nothing.
    Excel::Formats::TemporaryFileSink sink(target);
    std::vector<char> buffer(1 << 16);
    for (;;) {
      const ssize_t n = ::read(in, buffer.data(), buffer.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        throw std::system_error(errno, std::generic_category(), "cannot read the source");
      }
      if (n == 0) break;
      sink.Write(buffer.data(), static_cast<std::size_t>(n));
    }
    sink.Commit();
    return target;
  } catch (const std::system_error&) {  // filesystem_error included
    return std::nullopt;
  }
}

MatchedBook FolderPairReader::Unread(const UnreadPair& pair) {
  const auto& [nameA, nameB, unreadText, pathA, pathB, failures, resultFolder, spec, copy] = pair;
  MatchedBook book;
  book.BookPair = BookPairComparison{nameA, nameB, nullptr, unreadText, {}};
  book.RejectedPasswords = RejectedPasswords(failures);
  if (copy) {
    const std::string id = Excel::OutputNaming::IdOf(resultFolder);
    const auto copyA = CopyAsIs(
        pathA,
        (fs::path(spec.DirA) / Excel::OutputNaming::WithId(spec.PrefixA + fs::path(pathA).filename().string(), id))
            .string());
    const auto copyB = CopyAsIs(
        pathB,
        (fs::path(spec.DirB) / Excel::OutputNaming::WithId(spec.PrefixB + fs::path(pathB).filename().string(), id))
            .string());
    if (copyA) book.OutputPaths.push_back(*copyA);
    if (copyB) book.OutputPaths.push_back(*copyB);
    const auto failed = [&](char side) {
      return std::any_of(failures.begin(), failures.end(), [&](const ReadFailure& f) { return f.Side == side; });
    };
    if (!failed('A')) book.CopyA = copyA;
    if (!failed('B')) book.CopyB = copyB;
  }
  return book;
}

}  // namespace Ruvex::UseCase
