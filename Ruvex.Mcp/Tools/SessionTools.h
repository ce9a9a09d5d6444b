#pragma once
// The tools that work on a kept comparison: read its rows and cells, re-run
// it under new conditions, open its outputs, and delete all results.
// One file per tool: SessionTools.<Tool>.cpp declares the tool and holds its
// body; SessionTools.Targets.cpp finds the sheet a target names, and
// SessionTools.Grammars.cpp reads the range and list arguments.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Ruvex.Mcp/Protocol/NumberTexts.h"
#include "Ruvex.Mcp/Registry/ToolDefinition.h"
#include "Ruvex.Mcp/Results/CleanupResult.h"
#include "Ruvex.Mcp/Results/OpenResult.h"
#include "Ruvex.Mcp/Results/ReadCellsResult.h"
#include "Ruvex.Mcp/Sessions/SessionStore.h"
#include "Ruvex.UseCase/Sessions/SheetSnapshot.h"

namespace Ruvex::Mcp::Tools {

class SessionTools {
 public:
  static ToolDefinition GetDetailsTool();           // "get_details"
  static ToolDefinition ReadCellsTool();            // "read_cells"
  static ToolDefinition AdjustTool();               // "adjust"
  static ToolDefinition OpenInExcelTool();          // "open_in_excel"
  static ToolDefinition DeleteResultFoldersTool();  // "delete_result_folders"

  // --- get_details
  struct DetailsRequest {
    std::string ComparisonId;
    std::string Scope = "rows";
    std::optional<std::string> Target = {};
    std::string Filter = "changed";
    std::optional<std::string> Kinds = {};
    std::optional<std::string> Rows = {};
    std::optional<std::string> Cols = {};
    std::optional<std::string> ExcludeCols = {};
    int Offset = 0;
    int Limit = 200;
  };
  // The JSON text of the scope's payload.
  static std::string GetDetails(Sessions::SessionStore& store, const DetailsRequest& request);
  // The warning that the sources changed after the comparison; none when they did not.
  static std::optional<std::string> StaleWarning(const Sessions::ComparisonSession& session);

  // --- argument grammars (UserSideException with the argument's message)
  using Span = std::pair<int, int>;
  // "150-200" or "150"; none when blank.
  static std::optional<Span> ParseRange(const std::optional<std::string>& rows);
  // "5,100": row numbers from 1.
  static std::vector<int> ParseIntList(const std::string& text);
  // "C,E": column labels as written.
  static std::vector<std::string> ParseLetterList(const std::string& text);
  // A read_cells range: 0-based inclusive rows and columns; an open span runs
  // from 0 to the largest int.
  struct CellRange {
    Span Rows;
    Span Columns;
    friend bool operator==(const CellRange&, const CellRange&) = default;
  };
  static CellRange ParseCellRange(const std::string& range);

  // --- read_cells
  struct ReadCellsRequest {
    std::string ComparisonId;
    std::string Side;
    std::optional<std::vector<std::string>> Ranges;
    std::optional<std::string> Target = {};
  };
  static Results::ReadCellsResult ReadCells(Sessions::SessionStore& store, const ReadCellsRequest& request);
  static constexpr int CellCap = 500;

  // Where a read_cells target lies on a side: the workbook and the sheet.
  struct ReadTarget {
    std::string Path;
    std::string Sheet;
  };
  // Side "A" or "B" of a two-way session.
  static ReadTarget ResolveReadTarget(Sessions::ComparisonSession& session, const std::optional<std::string>& target,
                                      const std::string& side);
  // Side "O", "A" or "B" of a three-way session.
  static ReadTarget ThreeWayReadTarget(Sessions::ComparisonSession& session, const std::optional<std::string>& target,
                                       const std::string& side);

  // --- adjust
  struct AdjustRequest {
    std::string ComparisonId;
    const Json* Settings = nullptr;
    const Json* SheetWeights = nullptr;
    const Json* SheetPins = nullptr;
  };
  // The JSON text of the re-run's payload.
  static std::string Adjust(Sessions::SessionStore& store, const AdjustRequest& request);
  // Refuses a re-run that would give the same result.
  static void RequireChange(const Sessions::ComparisonSession& session,
                            const Core::Comparison::ComparisonOptions& options);
  // The sheet snapshot whose A-side name is the key.
  static UseCase::SheetSnapshot RequireASideSheetName(Sessions::ComparisonSession& session, const std::string& key,
                                                      const std::string& argument);

  // --- open_in_excel and delete_result_folders
  // Opens one path; throws when it cannot.
  using OpenStep = std::function<void(const std::string& path)>;
  static Results::OpenResult OpenInExcel(Sessions::SessionStore& store, const std::string& comparisonId,
                                         const OpenStep& open);
  // Fails when an output of the session is gone.
  static void RequireOutputs(const Sessions::ComparisonSession& session);
  // The output root folders of painted output paths, B's last.
  static std::vector<std::string> PaintedRoots(const std::vector<std::string>& outputPaths);
  // Only a workbook file, or a folder inside a result folder of the work root,
  // is handed to the system's opener.
  static bool MayOpen(const std::string& workRoot, const std::string& path);
  static Results::CleanupResult DeleteResultFolders(Sessions::SessionStore& store);
};

}  // namespace Ruvex::Mcp::Tools
