#pragma once
// Refuses to compare a sheet, workbook or folder with itself, before
// anything is read. Paths name the same file when their full paths agree
// or they lead to one file.

#include <string>

namespace Ruvex::UseCase {

class SelfComparison {
 public:
  // Each throws UserSideException with the localised refusal.
  static void RejectSheet(const std::string& srcA, const std::string& sheetA, const std::string& srcB,
                          const std::string& sheetB);
  static void RejectBook(const std::string& srcA, const std::string& srcB);
  static void RejectBooks(const std::string& srcO, const std::string& srcA, const std::string& srcB);
  static void RejectFolder(const std::string& folderA, const std::string& folderB);
  static void RejectFolders(const std::string& folderO, const std::string& folderA, const std::string& folderB);
};

}  // namespace Ruvex::UseCase
