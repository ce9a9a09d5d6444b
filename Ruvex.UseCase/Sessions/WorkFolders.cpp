#include "Ruvex.UseCase/Sessions/WorkFolders.h"

#include <mutex>

namespace Ruvex::UseCase {

namespace {

// Written at start-up and read by the error log from any thread.
// Never destroyed: a failure reported while the process exits may still read it.
std::mutex& RootLock() {
  static auto* lock = new std::mutex;
  return *lock;
}

std::optional<std::string>& RootValue() {
  static auto* root = new std::optional<std::string>;
  return *root;
}

}  // namespace

std::optional<std::string> WorkFolders::Root() {
  std::lock_guard guard(RootLock());
  return RootValue();
}

void WorkFolders::SetRoot(std::optional<std::string> root) {
  std::lock_guard guard(RootLock());
  RootValue() = std::move(root);
}

}  // namespace Ruvex::UseCase
