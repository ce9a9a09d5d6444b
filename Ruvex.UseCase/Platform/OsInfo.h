#pragma once
// What the error log and error reports say about the machine: never a host
// name, a user name or a path.

#include <chrono>
#include <string>

namespace Ruvex::UseCase::Platform {

// Short name of the operating system family: "linux", "macos".
std::string OsPlatform();
// Operating system and processor in the usual runtime-identifier form, such as linux-x64.
std::string RuntimeIdentifier();
// Kernel name and release, such as "Linux 6.1.0-18-amd64".
std::string OsDescription();
// Offset of local time from UTC at that instant, in seconds.
std::chrono::seconds LocalUtcOffset(std::chrono::sys_seconds at);

}  // namespace Ruvex::UseCase::Platform
