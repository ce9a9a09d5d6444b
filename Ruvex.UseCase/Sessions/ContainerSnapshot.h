#pragma once
// The contents of a compared folder pair: its workbook pairs and its subfolder
// pairs, which hold containers of their own down to the leaves.

#include <vector>

#include "Ruvex.UseCase/Sessions/FileSnapshot.h"

namespace Ruvex::UseCase {

struct FolderSnapshot;

struct ContainerSnapshot {
  std::vector<FileSnapshot> files;
  std::vector<FolderSnapshot> subfolders;  // always empty for a one-level folder comparison

  friend bool operator==(const ContainerSnapshot&, const ContainerSnapshot&);
};

}  // namespace Ruvex::UseCase

#include "Ruvex.UseCase/Sessions/FolderSnapshot.h"
