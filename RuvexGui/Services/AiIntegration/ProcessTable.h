#pragma once
// The running processes of this machine as /proc shows them: each one's
// short name and the path of its executable. A process whose executable
// cannot be read (another user's, a zombie) has no path.

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Ruvex::Gui::AiIntegration {

struct ProcessEntry {
  pid_t Id = 0;
  std::string Name;  // /proc/<pid>/comm: at most 15 bytes
  std::optional<std::string> ExecutablePath;
};

class ProcessTable {
 public:
  // The processes whose name is exactly `name`, in the order of their ids.
  static std::vector<ProcessEntry> Named(std::string_view name, const std::string& procRoot = "/proc");
};

}  // namespace Ruvex::Gui::AiIntegration
