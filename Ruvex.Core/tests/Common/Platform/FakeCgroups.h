#pragma once

// A folder laid out like the cgroup file systems (and /proc files beside
// them), removed afterwards: the memory probe's tests give it figures of
// their own instead of the machine's.

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace Ruvex::Core::Common::Platform::Testing {

struct FakeCgroups {
  std::filesystem::path root;

  FakeCgroups() {
    std::random_device rd;
    root = std::filesystem::temp_directory_path() /
           ("ruvex-cgroup-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(root);
  }
  ~FakeCgroups() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  FakeCgroups(const FakeCgroups&) = delete;
  FakeCgroups& operator=(const FakeCgroups&) = delete;

  void Write(const std::string& file, const std::string& text) const {
    std::filesystem::create_directories((root / file).parent_path());
    std::ofstream(root / file) << text << "\n";
  }
  void Write(const std::string& file, std::uint64_t value) const { Write(file, std::to_string(value)); }
};

}  // namespace Ruvex::Core::Common::Platform::Testing
