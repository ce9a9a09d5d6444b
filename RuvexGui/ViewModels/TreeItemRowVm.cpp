/*
 * Gives a tree row its two texts: the kind in the current language and a one-line dump of its
 * fields and derived flags. The dump contains Kind(), so it varies with the language too.
 */
#include "RuvexGui/ViewModels/TreeItemRowVm.h"

#include "Ruvex.Localization/Loc.h"

namespace Ruvex::Gui {

std::string TreeItemRowVm::Kind() const {
  return Localization::Loc::Get(IsFolder ? "Tree.Kind.Folder" : "Tree.Kind.File");
}

// A missing index or text prints as nothing, so a missing name and an empty one look alike. A row
// with AIndex 3 and no BIndex prints "AIndex = 3", an empty "BIndex = " and "IsOnlyA = True".
std::string TreeItemRowVm::ToString() const {
  const auto index = [](const std::optional<int>& v) { return v ? std::to_string(*v) : std::string(); };
  const auto text = [](const std::optional<std::string>& v) { return v.value_or(std::string()); };
  const auto flag = [](bool v) { return std::string(v ? "True" : "False"); };
  return "TreeItemRowVm { IsFolder = " + flag(IsFolder) + ", AIndex = " + index(AIndex) + ", NameA = " + text(NameA) +
         ", BIndex = " + index(BIndex) + ", NameB = " + text(NameB) + ", PathA = " + text(PathA) +
         ", PathB = " + text(PathB) + ", EncryptedA = " + flag(EncryptedA) + ", EncryptedB = " + flag(EncryptedB) +
         ", HasPasswordA = " + flag(HasPasswordA) + ", HasPasswordB = " + flag(HasPasswordB) +
         ", IsMatched = " + flag(IsMatched()) + ", IsOnlyA = " + flag(IsOnlyA()) + ", IsOnlyB = " + flag(IsOnlyB()) +
         ", Kind = " + Kind() + ", HasEncrypted = " + flag(HasEncrypted()) +
         ", PasswordReady = " + flag(PasswordReady()) + ", NeedsPasswordA = " + flag(NeedsPasswordA()) +
         ", PasswordReadyA = " + flag(PasswordReadyA()) + ", NeedsPasswordB = " + flag(NeedsPasswordB()) +
         ", PasswordReadyB = " + flag(PasswordReadyB()) + " }";
}

}  // namespace Ruvex::Gui
