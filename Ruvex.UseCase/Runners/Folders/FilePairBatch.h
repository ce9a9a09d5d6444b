#pragma once
// One folder level of a folder or tree run: its file pairing, the files and
// names of both sides, where their copies go, and how the level is labelled.
// Also the display order in which a level's pairs are walked and numbered.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Ruvex.Core/Comparison/Books/FolderComparison.h"
#include "Ruvex.Core/Matching/Correspondence.h"

namespace Ruvex::UseCase {

class FileSheetEdit;
struct RunnerEnv;

// (A index, B index) -> the user's sheet edit of that file pair, or null.
using FileEditLookup = std::function<FileSheetEdit*(int a, int b)>;

struct FilePairBatch {
  Core::Matching::Pairing Pairing;
  std::vector<std::string> FilesA;
  std::vector<std::string> FilesB;
  std::vector<std::string> NamesA;
  std::vector<std::string> NamesB;
  FileEditLookup TryGetFileEdit;
  std::string DirA;  // receives the level's A copies
  std::string DirB;
  std::string DirId;  // "" in a flat folder run
  int Depth = 0;
  std::optional<std::string> RelA;  // "./sub/dir"; absent in a flat folder run
  std::optional<std::string> RelB;
  bool VirtualA = false;  // the level's folder on that side could not be read
  bool VirtualB = false;

  // Pairs with an A side first, by A name, then B-only pairs by B name;
  // names compare ordinally ignoring case and ties keep their order.
  static Core::Matching::Pairing InCliOrder(const Core::Matching::Pairing& pairs,
                                            const std::vector<std::string>& namesA,
                                            const std::vector<std::string>& namesB);
  // "./sub/dir" -> "sub/dir"; "" for a label of two characters or fewer.
  static std::string RelDir(const std::optional<std::string>& label);
  // The label's separator ("/" or "\\"); "" when absent or too short.
  static std::string RelSeparator(const std::optional<std::string>& label);

  // Compares the level's pairs in display order, numbered from 1: one-sided
  // files are copied, matched pairs compared and painted. Adds the index rows,
  // copies, notices and rejected passwords to `env`; results in the order handled.
  static std::vector<Core::Comparison::BookPairComparison> CompareFilePairs(const FilePairBatch& batch, RunnerEnv& env);
};

}  // namespace Ruvex::UseCase
