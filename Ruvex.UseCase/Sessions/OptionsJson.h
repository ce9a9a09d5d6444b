#pragma once
// The comparison options of a session file: 27 keys in a fixed order, with the
// pins, anti-pins and weight factors in their stored form (integer-keyed maps
// as objects whose member names are the decimal indexes).

#include "Ruvex.Core/Comparison/ComparisonOptions.h"
#include "Ruvex.UseCase/Json/JsonText.h"
#include "Ruvex.UseCase/Json/JsonWriter.h"

namespace Ruvex::UseCase::OptionsJson {

// Throws ArgumentException naming "record" when a tuning value is NaN or infinite.
void RequireWritable(const Core::Comparison::ComparisonOptions& options);
void Write(JsonWriter& out, const Core::Comparison::ComparisonOptions& options);
// A missing member reads as false, 0 or empty, not as its default; the
// members that are never stored keep their defaults. Throws FormatException.
Core::Comparison::ComparisonOptions Read(const Json& object);

}  // namespace Ruvex::UseCase::OptionsJson
