/*
 * Declares the tool that compares a base folder O with two others, A and B, and holds its body.
 * The body checks the three folders, puts the given passwords on trial, runs the comparison with
 * the settings of the call, and returns its result as JSON. The run also hands back its tree,
 * which decides which of the passwords are remembered.
 */
#include "Ruvex.Mcp/Tools/ThreeWayFolderTools.h"

#include "Ruvex.Mcp/Arguments/ArgumentObject.h"
#include "Ruvex.Mcp/Arguments/McpOptions.h"
#include "Ruvex.Mcp/Arguments/PathGuard.h"
#include "Ruvex.Mcp/Results/McpJsonContext.h"
#include "Ruvex.Mcp/Sessions/ReadBooks.h"
#include "Ruvex.Mcp/Tools/ToolParameters.h"

namespace Ruvex::Mcp::Tools {

ToolDefinition ThreeWayFolderTools::CompareFolders3WayTool() {
  return {.Name = "compare_folders_3way",
          .Description =
              "フォルダの 3-way 比較（recursive でサブフォルダも）。ブックをファイル名で対応づけ、中身は "
              "compare_workbooks_3way と同じく分ける。",
          .Parameters = {{.Name = "pathO", .Type = SchemaType::String(), .Description = "O（元のフォルダ）の絶対パス"},
                         {.Name = "pathA", .Type = SchemaType::String(), .Description = "A の絶対パス"},
                         {.Name = "pathB", .Type = SchemaType::String(), .Description = "B の絶対パス"},
                         {.Name = "recursive",
                          .Type = SchemaType::Boolean(),
                          .Description = ToolParameters::Recursive,
                          .Default = Json(false)},
                         {.Name = "settings", .Type = ToolParameters::Settings(), .Default = Json(nullptr)},
                         ToolParameters::PasswordsByPath()},
          .Body = [](const ToolCall& call) {
            const std::string pathO = call.Arguments.RequiredText("pathO");
            const std::string pathA = call.Arguments.RequiredText("pathA");
            const std::string pathB = call.Arguments.RequiredText("pathB");
            // All three folders are checked before any password is put on trial or the comparison
            // starts, so a bad path stops the call early.
            for (const auto* path : {&pathO, &pathA, &pathB}) PathGuard::Directory(*path);
            std::vector<std::pair<std::string, std::optional<std::string>>> entries;
            for (const auto& [path, password] : ArgumentObject(call.Arguments.Value("passwords")).Members())
              entries.emplace_back(path, password->get<std::string>());
            auto& store = call.Services.Store();
            // Has to come before the run, which reads the workbooks through the same store. It
            // stays in a variable so that the outcome can be settled afterwards.
            auto trial = store.TryPasswords(entries);
            // Filled by Run through the pointer passed as its last argument. It is dereferenced
            // below to find the workbooks that were read, so it has to be set by then.
            TreePtr tree;
            const auto result =
                Run(store,
                    {.Kind = call.Arguments.Boolean("recursive", false) ? UseCase::ComparisonKind::Tree3
                                                                        : UseCase::ComparisonKind::Folder3,
                     .Options = McpOptions::FromJson(call.Arguments.Value("settings")).ToOptions(),
                     .PathO = pathO,
                     .PathA = pathA,
                     .PathB = pathB},
                    &tree);
            // Only the passwords of workbooks the run could read are kept.
            trial.Remember(Sessions::ReadBooks::Of(*tree, pathO, pathA, pathB));
            return McpJsonContext::ToJson(result);
          }};
}

}  // namespace Ruvex::Mcp::Tools
