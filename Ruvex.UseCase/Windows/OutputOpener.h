#pragma once
// Opens the outputs of a run (painted copies or output folders, and the
// report) in their default applications, or hands them to an action that
// opens and arranges them side by side.

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Ruvex.UseCase/Platform/ProcessStartInfo.h"

namespace Ruvex::UseCase {

class OutputOpener {
 public:
  using OpenFile = std::function<void(const std::string& path)>;
  using Arrange = std::function<void(const std::string& first, const std::optional<std::string>& second,
                                     const std::optional<std::string>& report)>;
  using ArrangeThreeWay =
      std::function<void(const std::optional<std::string>& left, const std::optional<std::string>& center,
                         const std::optional<std::string>& right, const std::optional<std::string>& report)>;

  // One or two painted targets go to `arrange` when given (it opens the report
  // too); otherwise every target is opened in order, then the report.
  // Exceptions of the actions reach the caller.
  static void AutoOpen(bool showPainted, const std::vector<std::string>& paintedTargets, bool showReport,
                       const std::optional<std::string>& reportPath, const OpenFile& openFile,
                       const Arrange& arrange = {});
  // What a three-way run opens: its painted copies (or output folders) of O,
  // A and B, its report, and the actions that open and arrange them.
  struct ThreeWayOpening {
    bool ShowPainted = false;
    std::optional<std::string> O, A, B;
    bool ShowReport = false;
    std::optional<std::string> ReportPath;
    OpenFile Open;
    ArrangeThreeWay ArrangeSideBySide = {};
  };

  // Arranged windows run A, O, B from left to right; copies opened one by one
  // come as O, A, B.
  static void AutoOpenThreeWay(const ThreeWayOpening& opening);

  // The given roots, A before B (the file system is not consulted).
  static std::vector<std::string> ExistingRoots(const std::optional<std::string>& rootA,
                                                const std::optional<std::string>& rootB);

  // Starts the platform's opener for the path and returns without waiting.
  // Throws ProcessStartError when the opener cannot be started.
  static void OpenWithDefaultApp(const std::string& path);
  // Starts an opener made by StartInfoFor, the same way.
  static void StartOpener(const ProcessStartInfo& info);
  // The opener with the absolute form of `path` as its one argument: a
  // relative name beginning with "-" would read as an option. An http or
  // https address is passed unchanged (the browser opens it).
  static ProcessStartInfo StartInfoFor(const std::string& path);

  // True for the failures that mean a file could not be opened: system and
  // I/O errors, process starts that failed and access denied.
  static bool IsOpenFailure(const std::exception& failure);
};

}  // namespace Ruvex::UseCase
