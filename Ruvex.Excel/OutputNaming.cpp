/*
 * Takes the comparison ID from a result folder's path and builds output file names; the functions
 * share no state and the caller combines them.
 */
#include "Ruvex.Excel/OutputNaming.h"

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Common/ResultFolder.h"
#include "Ruvex.Localization/Loc.h"

namespace Ruvex::Excel {

std::string OutputNaming::IdOf(std::string_view outputDir) {
  if (auto id = Core::Common::ResultFolder::IdOfPath(outputDir)) return *id;
  throw Core::Common::ArgumentException(
      "outputDir", "出力先は結果フォルダ（<日時>-<比較ID>）でなければならない: '" + std::string(outputDir) + "'");
}

// The extension is added here, so the localised text must not carry one.
std::string OutputNaming::ReportFileName() { return Localization::Loc::Get("Output.ReportBaseName") + ".xlsx"; }

std::string OutputNaming::WithId(std::string_view fileName, std::string_view id) {
  // Nothing is checked: an empty id turns "a.xlsx" into "【】a.xlsx".
  return "【" + std::string(id) + "】" + std::string(fileName);
}

}  // namespace Ruvex::Excel
