#pragma once
// How to start an outside program: always an argument vector handed to the
// program as it is, never a command text for a shell.

#include <optional>
#include <string>
#include <vector>

namespace Ruvex::UseCase {

enum class StreamMode {
  Inherit,  // the child shares ours
  Pipe,     // we write its input or read its output
  Discard,  // /dev/null
};

struct ProcessStartInfo {
  // An absolute path, or a bare name looked up in the absolute folders of PATH.
  std::string File;
  std::vector<std::string> Arguments;
  // None: the current folder.
  std::optional<std::string> WorkingFolder;
  StreamMode Input = StreamMode::Inherit;
  StreamMode Output = StreamMode::Inherit;
  StreamMode Error = StreamMode::Inherit;
};

}  // namespace Ruvex::UseCase
