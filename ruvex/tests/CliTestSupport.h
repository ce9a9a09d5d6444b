#pragma once
// Helpers of the command-line tests: a private folder with its own settings
// and work folder, and one run of the dispatcher with captured writers.

#include <optional>
#include <string>
#include <vector>

#include "ruvex/CliApp.h"

namespace Ruvex::Cli::Testing {

// A fresh folder that is also $HOME, $XDG_CONFIG_HOME and $XDG_DATA_HOME for the
// test's lifetime, so no user setting leaks in. Removed afterwards.
class CliSandbox {
 public:
  CliSandbox();
  ~CliSandbox();
  CliSandbox(const CliSandbox&) = delete;
  CliSandbox& operator=(const CliSandbox&) = delete;

  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  std::string WorkRoot() const { return path_ + "/work"; }
  void WriteFile(const std::string& name, const std::string& content) const;
  void WriteSettings(const std::string& json) const;

 private:
  std::string path_;
  std::vector<std::pair<std::string, std::optional<std::string>>> savedEnv_;
};

struct CliRunResult {
  int Code = -1;
  std::string Out;
  std::string Err;
  std::vector<std::string> Opened;
};

// Runs the dispatcher with the sandbox's work root and a recording opener.
CliRunResult RunCli(const CliSandbox& sandbox, const std::vector<std::string>& words,
                    std::optional<std::string> language = std::nullopt, CliRunOverrides overrides = {});

}  // namespace Ruvex::Cli::Testing
