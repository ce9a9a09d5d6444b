#pragma once
// Helpers shared by the tests of this library: scratch folders, fake programs
// and what the process table says about a process.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace Ruvex::UseCase::Testing {

// A fresh folder under the system's temporary folder, removed on destruction.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Absolute path of a program in tests/fakes/.
std::string FakeProgram(const std::string& name);

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& text);

// Waits until the file exists (true) or the time is up (false).
bool WaitForFile(const std::filesystem::path& path, std::chrono::milliseconds limit);

// True while the process exists and is not a zombie.
bool IsRunning(pid_t pid);
// True when no process is a child of this one, living or zombie.
bool HasNoChildren();

}  // namespace Ruvex::UseCase::Testing
