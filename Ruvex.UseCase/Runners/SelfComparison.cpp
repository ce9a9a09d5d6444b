/*
 * The checks ask PathIdentity whether two paths name the same thing and turn a match into a
 * thrown, localised refusal, so a normal return means the run may go on.
 */
#include "Ruvex.UseCase/Runners/SelfComparison.h"

#include "Ruvex.Core/Common/PathIdentity.h"
#include "Ruvex.Core/Common/UserSideException.h"
#include "Ruvex.Localization/Loc.h"

namespace Ruvex::UseCase {

using Core::Common::PathIdentity;

namespace {

[[noreturn]] void RefuseSelfComparison(std::string_view key) {
  throw Core::Common::UserSideException(Localization::Loc::Get(key));
}

// Three tests cover the ways two of three paths can coincide: with O, A and B passed in that
// order, O equal to B is caught by the second.
bool AnyTwoSame(const std::string& x, const std::string& y, const std::string& z) {
  return PathIdentity::SameFullPath(x, y) || PathIdentity::SameFullPath(x, z) || PathIdentity::SameFullPath(y, z);
}

}  // namespace

void SelfComparison::RejectSheet(const std::string& srcA, const std::string& sheetA, const std::string& srcB,
                                 const std::string& sheetB) {
  // Two different sheets of one workbook pass. Names are compared exactly, so "Data" and "data"
  // differ, and paths are looked at only when the names agree.
  if (sheetA == sheetB && PathIdentity::SameFullPath(srcA, srcB)) RefuseSelfComparison("SelfCompare.SameSheet");
}

void SelfComparison::RejectBook(const std::string& srcA, const std::string& srcB) {
  if (PathIdentity::SameFullPath(srcA, srcB)) RefuseSelfComparison("SelfCompare.SameBook");
}

void SelfComparison::RejectBooks(const std::string& srcO, const std::string& srcA, const std::string& srcB) {
  if (AnyTwoSame(srcO, srcA, srcB)) RefuseSelfComparison("SelfCompare.SameBook");
}

void SelfComparison::RejectFolder(const std::string& folderA, const std::string& folderB) {
  if (PathIdentity::SameFullPath(folderA, folderB)) RefuseSelfComparison("SelfCompare.SameFolder");
}

void SelfComparison::RejectFolders(const std::string& folderO, const std::string& folderA, const std::string& folderB) {
  if (AnyTwoSame(folderO, folderA, folderB)) RefuseSelfComparison("SelfCompare.SameFolder");
}

}  // namespace Ruvex::UseCase
