/*
 * Composes and takes apart the names of output files. The comparison ID comes from the result
 * folder's path and goes in front of a file name in brackets; WithoutId undoes this. The report's
 * name depends on the language, so a name is tested against those of all languages.
 */
#include "Ruvex.Excel/Painting/OutputNaming.h"

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Common/ComparisonId.h"
#include "Ruvex.Core/Common/ResultFolder.h"
#include "Ruvex.Core/Text/CaseFolding.h"
#include "Ruvex.Localization/Loc.h"

namespace Ruvex::Excel {

namespace {
constexpr std::string_view kReportKey = "Output.ReportBaseName";
}

std::string OutputNaming::IdOf(std::string_view outputDir) {
  if (auto id = Core::Common::ResultFolder::IdOfPath(outputDir)) return *id;
  throw Core::Common::ArgumentException(
      "outputDir", "出力先は結果フォルダ（<日時>-<比較ID>）でなければならない: '" + std::string(outputDir) + "'");
}

std::string OutputNaming::ReportFileName() { return Localization::Loc::Get(kReportKey) + ".xlsx"; }

bool OutputNaming::IsReportFileName(std::string_view fileName) {
  for (const std::string& name : Localization::Loc::GetAll(kReportKey)) {
    if (Core::Text::EqualsOrdinalIgnoreCase(fileName, name + ".xlsx")) return true;
  }
  return false;
}

std::string OutputNaming::SameBookPaintedName(std::string_view sourceFileName) {
  // The mark keeps the copy's name apart from the report's, in whichever language the report is
  // named.
  if (IsReportFileName(sourceFileName)) return "【AB】" + std::string(sourceFileName);
  return std::string(sourceFileName);
}

std::string OutputNaming::WithId(std::string_view fileName, std::string_view id) {
  return "【" + std::string(id) + "】" + std::string(fileName);
}

std::string OutputNaming::WithoutId(std::string_view fileName) {
  constexpr std::string_view open = "【", close = "】";
  constexpr std::size_t idLength = 4;
  // Lengths are in bytes: in UTF-8 each bracket takes three, so the prefix is 3 + 4 + 3 = 10.
  const std::size_t prefix = open.size() + idLength + close.size();
  // The size test comes first to keep the substr positions in range. The shape test spares a
  // source name that merely begins with four other bytes in such brackets.
  if (fileName.size() >= prefix && fileName.starts_with(open) &&
      fileName.substr(open.size() + idLength, close.size()) == close &&
      Core::Common::ComparisonId::IsIssuedShape(fileName.substr(open.size(), idLength)))
    return std::string(fileName.substr(prefix));
  return std::string(fileName);
}

}  // namespace Ruvex::Excel
