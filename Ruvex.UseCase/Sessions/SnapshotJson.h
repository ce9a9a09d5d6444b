#pragma once
// The snapshot records of a session file: every key of a record always
// written, in the record's field order. Reading takes keys by exact name; an
// absent or null list reads as empty and an absent or null nested record as
// its empty value, while a list element that is not an object is malformed.

#include "Ruvex.UseCase/Json/JsonText.h"
#include "Ruvex.UseCase/Json/JsonWriter.h"
#include "Ruvex.UseCase/Sessions/ContainerSnapshot.h"
#include "Ruvex.UseCase/Sessions/SheetSnapshot.h"

namespace Ruvex::UseCase::SnapshotJson {

void Write(JsonWriter& out, const SheetSnapshot& sheet);
void Write(JsonWriter& out, const ContainerSnapshot& container);
void Write(JsonWriter& out, const FileSnapshot& file);

// Throw Core::Common::FormatException.
SheetSnapshot ReadSheet(const Json& value);
ContainerSnapshot ReadContainer(const Json& value);

}  // namespace Ruvex::UseCase::SnapshotJson
