#include "Ruvex.UseCase/Sessions/ComparisonRows.h"

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.UseCase/Results/DiffTextRenderer.h"
#include "Ruvex.UseCase/Results/ThreeWayCliText.h"
#include "Ruvex.UseCase/Results/TwoWayCliText.h"

namespace Ruvex::UseCase::Sessions {

using Core::Comparison::BookComparison;
using Core::Comparison::FolderComparison;
using Core::Comparison::SheetComparison;
using Core::Comparison::TreeComparison;

namespace {
template <class T>
const T& RecordOfKind(const ComparisonRows::Comparison& comparison) {
  const auto& held = std::get<std::shared_ptr<const T>>(comparison);
  if (!held) throw Core::Common::ArgumentNullException("comparison");
  return *held;
}
}  // namespace

std::vector<ComparisonRow> ComparisonRows::For(ComparisonKind kind, const Comparison& comparison,
                                               const std::optional<std::string>& srcO,
                                               const std::optional<std::string>& srcA,
                                               const std::optional<std::string>& srcB) {
  if (std::holds_alternative<std::monostate>(comparison)) throw Core::Common::ArgumentNullException("comparison");
  switch (kind) {
    case ComparisonKind::Sheet:
      return DiffTextRenderer::Rows(TwoWayCliText::SheetComparisonNodes(RecordOfKind<SheetComparison>(comparison)));
    case ComparisonKind::Workbook:
      return DiffTextRenderer::Rows(TwoWayCliText::BookNodes(RecordOfKind<BookComparison>(comparison), true));
    case ComparisonKind::Folder:
      return TwoWayCliText::FolderRows(RecordOfKind<FolderComparison>(comparison));
    case ComparisonKind::Tree:
      return TwoWayCliText::TreeRows(RecordOfKind<TreeComparison>(comparison), srcA.value_or(""), srcB.value_or(""));
    case ComparisonKind::Workbook3:
    case ComparisonKind::Sheet3:
      return DiffTextRenderer::Rows(ThreeWayCliText::BookNodes(
          RecordOfKind<Core::Comparison::ThreeWay::ThreeWayBookComparison>(comparison), true, std::nullopt));
    case ComparisonKind::Folder3:
      return ThreeWayCliText::FolderRows(RecordOfKind<Core::Comparison::ThreeWay::ThreeWayTreeComparison>(comparison));
    case ComparisonKind::Tree3:
      return ThreeWayCliText::TreeRows(RecordOfKind<Core::Comparison::ThreeWay::ThreeWayTreeComparison>(comparison),
                                       srcO.value_or(""), srcA.value_or(""), srcB.value_or(""));
  }
  throw std::bad_variant_access();
}

}  // namespace Ruvex::UseCase::Sessions
