#pragma once
// Hands a three-way folder or tree run's file triples and written copies on
// as they come, for a caller that must not hold a run of thousands of triples
// in memory: with `FileDone` set, the run's result lists neither, and each
// triple is forgotten once handed on.

#include <functional>
#include <string>

#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayTreeComparison.h"

namespace Ruvex::UseCase {

struct ThreeWayRunStream {
  // Every file triple as it finishes, in the order handled (the order the
  // texts show them in).
  std::function<void(const Core::Comparison::ThreeWay::ThreeWayFileComparison& file)> FileDone;
  // Every copy written, in the order written.
  std::function<void(const std::string& path)> OutputWritten;
  // Around each folder level, depth first: as the level begins (null for the
  // top; else its subfolder triple with names, presence, error, unread and
  // virtual sides, no contents), once its own files are all handed on, and
  // once its subfolders are done as well.
  std::function<void(const Core::Comparison::ThreeWay::ThreeWayDirComparison* dir)> LevelBegun;
  std::function<void()> LevelFilesDone;
  std::function<void()> LevelDone;

  explicit operator bool() const noexcept { return static_cast<bool>(FileDone); }
};

}  // namespace Ruvex::UseCase
