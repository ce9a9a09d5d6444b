#pragma once
// The commands of ruvex; Compare needs no command word.

namespace Ruvex::Cli {

enum class CliCommand { Compare = 0, Git = 1, Open = 2, Help = 3, Version = 4 };

}  // namespace Ruvex::Cli
