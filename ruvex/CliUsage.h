#pragma once
// The help text of ruvex, in the current text language.

#include <string>

namespace Ruvex::Cli {

class CliUsage {
 public:
  // English for "en", Chinese for "zh", Japanese otherwise; every line ends with a line feed.
  static std::string Text();
};

}  // namespace Ruvex::Cli
