#include "Ruvex.UseCase/Runners/Folders/VirtualPaths.h"

#include <memory>
#include <set>

#include "Ruvex.Core/Common/PathIdentity.h"

namespace Ruvex::UseCase {

namespace {

// A mutable set held by an immutable run value: the tree run fills it as it goes.
struct VirtualPathSet {
  std::shared_ptr<std::set<std::string, Core::Common::PathIdentity::PathComparer>> Paths;
};
inline const Core::Common::RunSlot<VirtualPathSet> kVirtualPathSlot;

}  // namespace

Core::Common::RunBinding VirtualPaths::Begin() {
  VirtualPathSet set{std::make_shared<std::set<std::string, Core::Common::PathIdentity::PathComparer>>(
      Core::Common::PathIdentity::Comparer())};
  return kVirtualPathSlot.Set(std::move(set));
}

void VirtualPaths::Add(const std::string& path) {
  if (const auto set = kVirtualPathSlot.Get()) set->Paths->insert(path);
}

bool VirtualPaths::Contains(const std::string& path) {
  const auto set = kVirtualPathSlot.Get();
  return set && set->Paths->contains(path);
}

}  // namespace Ruvex::UseCase
