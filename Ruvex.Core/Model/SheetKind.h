/*
 * Tells worksheets from chart sheets; a Sheet starts as Worksheet.
 */
#pragma once

namespace Ruvex::Core::Model {

enum class SheetKind { Worksheet = 0, ChartSheet = 1 };

}  // namespace Ruvex::Core::Model
