/*
 * Shields a command-line run from the user's settings and captures what it does. The constructor
 * saves the environment before changing it and the destructor restores it, so a sandbox must
 * outlive the runs that use it. RunCli fills in the work root and opener only where the caller set
 * none.
 */
#include "ruvex/tests/CliTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Ruvex.UseCase/AppPaths.h"

namespace Ruvex::Cli::Testing {

CliSandbox::CliSandbox() {
  std::string pattern = (std::filesystem::temp_directory_path() / "ruvex-cli-XXXXXX").string();
  // mkdtemp writes the chosen name into pattern itself, replacing the X characters.
  path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
  for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "LANG", "LC_ALL", "LC_MESSAGES", "LANGUAGE"}) {
    const char* old = std::getenv(name);
    // An unset variable is kept apart from an empty one, so that it can be unset again.
    savedEnv_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
  }
  ::setenv("HOME", path_.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (path_ + "/config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (path_ + "/data").c_str(), 1);
  ::setenv("LANG", "de_DE.UTF-8", 1);
  // These take precedence over LANG and would hide the German locale.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"}) ::unsetenv(name);
}

CliSandbox::~CliSandbox() {
  // With an error code, remove_all reports failure without throwing out of the destructor.
  std::error_code error;
  std::filesystem::remove_all(path_, error);
  for (const auto& [name, value] : savedEnv_) {
    if (value)
      ::setenv(name.c_str(), value->c_str(), 1);
    else
      ::unsetenv(name.c_str());
  }
}

void CliSandbox::WriteFile(const std::string& name, const std::string& content) const {
  const auto full = std::filesystem::path(path_) / name;
  std::filesystem::create_directories(full.parent_path());
  std::ofstream(full, std::ios::binary) << content;
}

void CliSandbox::WriteSettings(const std::string& json) const {
  WriteFile(std::string("config/") + UseCase::AppPaths::ApplicationId + "/settings.json", json);
}

CliRunResult RunCli(const CliSandbox& sandbox, const std::vector<std::string>& words,
                    std::optional<std::string> language, CliRunOverrides overrides) {
  CliRunResult result;
  std::ostringstream out, err;
  overrides.Language = std::move(language);
  if (!overrides.WorkRoot) overrides.WorkRoot = sandbox.WorkRoot();
  if (!overrides.OpenFile) overrides.OpenFile = [&result](const std::string& path) { result.Opened.push_back(path); };
  result.Code = CliApp::Run(words, out, err, overrides);
  result.Out = out.str();
  result.Err = err.str();
  return result;
}

}  // namespace Ruvex::Cli::Testing
