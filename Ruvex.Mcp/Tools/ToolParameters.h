#pragma once
// What several tools share in their input schemas: the common parameter
// descriptions, the password parameters, and the nested argument objects
// ("settings", "passwords", "sheetWeights", "sheetPins") with the
// descriptions of their keys. The texts are fixed Japanese texts, as the
// assistant reads them.

#include "Ruvex.Mcp/Registry/ToolSchema.h"

namespace Ruvex::Mcp::Tools {

struct ToolParameters {
  static constexpr const char* ComparisonId = "比較ID";
  static constexpr const char* Recursive = "サブフォルダも含める（既定 false）";

  // The optional password of one workbook, under `name` ("password",
  // "passwordA"); absent or null for a workbook that is not protected.
  static ToolParameter Password(const char* name);
  // The optional "passwords" map of the folder tools.
  static ToolParameter PasswordsByPath();

  // The six optional comparison switches; no other key.
  static SchemaType Settings();
  // A-side sheet name to its row and column weights.
  static SchemaType SheetWeights();
  // A-side sheet name to its pins and anti-pins.
  static SchemaType SheetPins();
};

}  // namespace Ruvex::Mcp::Tools
