#include "Ruvex.UseCase/Runners/Folders/FolderComparisonRunner.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace Ruvex::UseCase {

namespace {

std::string LastSegmentOfPath(std::string_view path) {
  const auto slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

// ---------------------------------------------------------------- folder names and sizes

std::string FolderComparisonRunner::DirName(std::string_view path) {
  std::string full = fs::absolute(fs::path(std::string(path))).lexically_normal().string();
  std::string trimmed = full;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  std::string last = LastSegmentOfPath(trimmed);
  if (!last.empty() && last != "/") return last;
  std::string cleaned;
  for (char c : full)
    if (c != '\0' && c != '/') cleaned += c;
  return cleaned.empty() ? "_" : cleaned;
}

double FolderComparisonRunner::FileBytes(const std::string& path) {
  std::error_code code;
  const auto size = fs::file_size(path, code);
  return code ? 0.0 : static_cast<double>(size);
}

}  // namespace Ruvex::UseCase
