// Walks a folder tree as the tree runner does and prints what it found, one
// line per subfolder of the top: its name, "unreadable" or "readable", the
// number of its subfolders and its workbook names. The tests run it as a user
// whom folder modes keep out, which the test process (often root) is not.
//
//   TreeWalkChild <folder>

#include <filesystem>
#include <iostream>

#include "Ruvex.UseCase/Runners/Folders/TreeComparisonRunner.h"

int main(int argc, char** argv) {
  if (argc != 2) return 64;
  const auto top = Ruvex::UseCase::TreeComparisonRunner::Enumerate(argv[1], 0);
  for (const auto& sub : top->Subdirs()) {
    std::cout << std::filesystem::path(sub->Path()).filename().string() << ' '
              << (sub->Unreadable() ? "unreadable" : "readable") << ' ' << sub->Subdirs().size();
    for (const auto& name : sub->FileNames()) std::cout << ' ' << name;
    std::cout << '\n';
  }
  return 0;
}
