#pragma once
// Result rows in a session file: a row, its sides and its mark each as one
// object with every key written, absent values as null. Reading takes keys by
// exact name and lets any of them be left out; a row's depth is not stored.

#include "Ruvex.UseCase/Json/JsonText.h"
#include "Ruvex.UseCase/Json/JsonWriter.h"
#include "Ruvex.UseCase/Results/ComparisonRow.h"

namespace Ruvex::UseCase::RowJson {

void Write(JsonWriter& out, const ComparisonRow& row);
// Throws Core::Common::FormatException.
ComparisonRow Read(const Json& value);

}  // namespace Ruvex::UseCase::RowJson
