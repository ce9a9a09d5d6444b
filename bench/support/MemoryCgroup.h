#pragma once
// A memory cgroup of the benchmark's own making, below the one it runs in,
// with a memory limit: a program started into it (TimedProgram's Request
// names its folder) may use no more, as in a container. cgroup v1 (the
// memory controller's hierarchy) or v2 (the unified one, where the memory
// controller is enabled for children). Making one needs root; where it cannot
// be made, `Failure()` says why and the benchmark skips. The folder is removed
// with the object, once the programs in it have ended.

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace TimedProgram {

class MemoryCgroup {
 public:
  MemoryCgroup(const std::string& name, std::uint64_t limitBytes) {
    std::ifstream self("/proc/self/cgroup");
    std::string v1, v2;
    for (std::string line; std::getline(self, line);) {
      const auto first = line.find(':');
      const auto second = line.find(':', first + 1);
      if (second == std::string::npos) continue;
      const std::string controllers = "," + line.substr(first + 1, second - first - 1) + ",";
      if (controllers.find(",memory,") != std::string::npos) v1 = line.substr(second + 1);
      if (line.compare(0, 3, "0::") == 0) v2 = line.substr(second + 1);
    }
    const std::string unique = name + "-" + std::to_string(::getpid());
    if (!v1.empty() && std::filesystem::is_directory("/sys/fs/cgroup/memory" + v1)) {
      Make(std::filesystem::path("/sys/fs/cgroup/memory" + v1) / unique, "memory.limit_in_bytes", limitBytes);
    } else if (!v2.empty() && std::filesystem::exists("/sys/fs/cgroup/cgroup.controllers")) {
      const std::filesystem::path parent = "/sys/fs/cgroup" + v2;
      std::ofstream(parent / "cgroup.subtree_control") << "+memory";
      Make(parent / unique, "memory.max", limitBytes);
    } else {
      failure_ = "no memory cgroup found in /proc/self/cgroup";
    }
  }

  ~MemoryCgroup() {
    if (!folder_.empty()) ::rmdir(folder_.c_str());
  }
  MemoryCgroup(const MemoryCgroup&) = delete;
  MemoryCgroup& operator=(const MemoryCgroup&) = delete;

  // Empty when the group stands.
  const std::string& Failure() const noexcept { return failure_; }
  const std::filesystem::path& Folder() const noexcept { return folder_; }

  // The most memory the group's programs held at once (page cache included),
  // in MiB; 0 when unknown.
  double PeakMiB() const {
    for (const char* file : {"memory.max_usage_in_bytes", "memory.peak"}) {
      std::ifstream in(folder_ / file);
      std::uint64_t bytes = 0;
      if (in >> bytes) return static_cast<double>(bytes) / (1 << 20);
    }
    return 0;
  }
  // Whether the kernel killed a program of the group for want of memory.
  bool OomKilled() const {
    for (const char* file : {"memory.oom_control", "memory.events"}) {
      std::ifstream in(folder_ / file);
      std::string key;
      std::uint64_t value = 0;
      while (in >> key >> value)
        if (key == "oom_kill" && value > 0) return true;
    }
    return false;
  }

 private:
  void Make(const std::filesystem::path& folder, const char* limitFile, std::uint64_t limitBytes) {
    std::error_code error;
    if (!std::filesystem::create_directory(folder, error)) {
      failure_ = "cannot make " + folder.string() + ": " + (error ? error.message() : "it exists");
      return;
    }
    folder_ = folder;
    std::ofstream limit(folder / limitFile);
    limit << limitBytes;
    limit.flush();
    if (!limit) failure_ = "cannot set " + (folder / limitFile).string();
  }

  std::filesystem::path folder_;
  std::string failure_;
};

}  // namespace TimedProgram
