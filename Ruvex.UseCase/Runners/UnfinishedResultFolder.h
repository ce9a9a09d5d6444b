#pragma once
// The result folder of a run while the run may still be cancelled: when the
// run leaves by a failure after its cancellation was requested
// (RunCancellation), the folder goes with it, everything in it, unless it was
// there before the run began. So a cancelled run leaves no unfinished result
// folder behind, whichever step it stopped at; a failure of a run nobody
// cancelled leaves the folder as the run left it.
//
// Every runner keeps one for its output folder, for the length of its
// execution; a front end that goes on after the runner (saving the record,
// keeping a session) keeps its own until that is done, then calls Finished.

#include <exception>
#include <string>

namespace Ruvex::UseCase {

class UnfinishedResultFolder {
 public:
  explicit UnfinishedResultFolder(std::string folder);
  ~UnfinishedResultFolder();
  UnfinishedResultFolder(const UnfinishedResultFolder&) = delete;
  UnfinishedResultFolder& operator=(const UnfinishedResultFolder&) = delete;

  // The run is complete: the folder stays whatever happens next.
  void Finished() noexcept { finished_ = true; }

 private:
  std::string folder_;
  bool existed_ = false;
  bool finished_ = false;
  int failuresBefore_ = std::uncaught_exceptions();
};

}  // namespace Ruvex::UseCase
