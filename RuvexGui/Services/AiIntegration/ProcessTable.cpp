/*
 * Finds processes by walking the numbered folders under procRoot and comparing each one's comm
 * text with the wanted name. A root that cannot be listed gives an empty result, and an error
 * midway ends the walk with what was found so far.
 */
#include "RuvexGui/Services/AiIntegration/ProcessTable.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace Ruvex::Gui::AiIntegration {

std::vector<ProcessEntry> ProcessTable::Named(std::string_view name, const std::string& procRoot) {
  namespace fs = std::filesystem;
  std::vector<ProcessEntry> found;
  std::error_code error;
  for (fs::directory_iterator it(procRoot, error), end; !error && it != end; it.increment(error)) {
    const std::string id = it->path().filename().string();
    pid_t pid = 0;
    const auto [last, ec] = std::from_chars(id.data(), id.data() + id.size(), pid);
    // The whole folder name must be a number: "1234" passes, while "self" and "12ab" are skipped.
    if (ec != std::errc() || last != id.data() + id.size()) continue;
    // A process may end at any moment: every read below may fail.
    std::ifstream comm(it->path() / "comm");
    std::string processName;
    if (!std::getline(comm, processName) || processName != name) continue;
    ProcessEntry entry{pid, processName, std::nullopt};
    std::error_code linkError;
    const fs::path exe = fs::read_symlink(it->path() / "exe", linkError);
    if (!linkError) entry.ExecutablePath = exe.string();
    found.push_back(std::move(entry));
  }
  // Directory iteration has no specified order.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.Id < b.Id; });
  return found;
}

}  // namespace Ruvex::Gui::AiIntegration
