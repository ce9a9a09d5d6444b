#pragma once
// One step of an AI-integration procedure as the result screen lists it.

#include <optional>
#include <string>
#include <string_view>

namespace Ruvex::Gui {

enum class StepStatus { Ok = 0, Failed = 1, Skipped = 2, Running = 3 };

inline std::string_view StepStatusName(StepStatus status) {
  switch (status) {
    case StepStatus::Ok:
      return "Ok";
    case StepStatus::Failed:
      return "Failed";
    case StepStatus::Skipped:
      return "Skipped";
    case StepStatus::Running:
      return "Running";
  }
  return "Running";
}

struct StepItem {
  std::string Title;
  std::optional<std::string> Detail;
  StepStatus Status = StepStatus::Running;
  // A path, file name or command line: shown in a monospaced font.
  bool DetailIsMono = false;

  bool IsOk() const { return Status == StepStatus::Ok; }
  bool IsFailed() const { return Status == StepStatus::Failed; }
  bool IsSkipped() const { return Status == StepStatus::Skipped; }
  bool IsRunning() const { return Status == StepStatus::Running; }
  bool HasDetail() const { return Detail && !Detail->empty(); }
  bool HasMonoDetail() const { return HasDetail() && DetailIsMono; }
  bool HasProseDetail() const { return HasDetail() && !DetailIsMono; }

  bool operator==(const StepItem&) const = default;
};

}  // namespace Ruvex::Gui
