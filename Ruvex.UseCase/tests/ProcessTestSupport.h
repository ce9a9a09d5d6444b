#pragma once
// Helpers of the tests that start programs: the fake programs and what the
// process table says about a process.

#include <sys/types.h>

#include <chrono>
#include <string>

namespace Ruvex::UseCase::Testing {

// Absolute path of a program in tests/fakes/.
std::string FakeProgram(const std::string& name);

// Waits until the file exists (true) or the time is up (false).
bool WaitForFile(const std::string& path, std::chrono::milliseconds limit);

// True while the process exists and is not a zombie.
bool IsRunning(pid_t pid);
// True when no process is a child of this one, living or zombie.
bool HasNoChildren();

}  // namespace Ruvex::UseCase::Testing
