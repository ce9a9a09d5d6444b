#pragma once
// What several tools share in their input schemas: the common parameter
// descriptions and the nested argument objects ("settings", "passwords",
// "sheetWeights", "sheetPins") with the descriptions of their keys. The texts
// are fixed Japanese texts, as the assistant reads them.

#include "Ruvex.Mcp/Registry/ToolSchema.h"

namespace Ruvex::Mcp::Tools {

struct ToolParameters {
  static constexpr const char* Password = "パスワード（保護ブックのみ）";
  static constexpr const char* ComparisonId = "比較ID";
  static constexpr const char* Recursive = "サブフォルダも含める（既定 false）";
  static constexpr const char* Passwords = "保護ブックの絶対パス→パスワード（無い保護ブックは読めないブック＝error）";

  // The six optional comparison switches; no other key.
  static SchemaType Settings();
  // A protected workbook's absolute path to its password.
  static SchemaType PasswordsMap();
  // A-side sheet name to its row and column weights.
  static SchemaType SheetWeights();
  // A-side sheet name to its pins and anti-pins.
  static SchemaType SheetPins();
};

}  // namespace Ruvex::Mcp::Tools
