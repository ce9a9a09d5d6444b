// The mark of a row as the assistant reads it, two-way and three-way.

#include <gtest/gtest.h>

#include "Ruvex.Mcp/Results/McpJsonContext.h"

namespace Ruvex::Mcp::Results {
namespace {

using UseCase::StoredMark;

// Runs stored marks through MarkView::From and the JSON encoder, one table entry per case, and
// compares the exact text. An entry with content set expects the two-way form; one without it
// expects the three-way form, where conflict is written even when false. The table drives a
// parameterised test, so a new case needs only a new entry.
struct MarkCase {
  const char* what;
  StoredMark stored;
  // The whole text is compared, so member order and left-out members count as much as the values.
  const char* json;
};

// The conflict flag is derived, not stored. It is true for a relation or renameRelation of
// conflict, for changed against deleted, and for a rename on one side against a change on the
// other. A container with both sides changed stays false and reports hasConflicts instead. Doubt
// about the content, a side or the relation ends up in the single member uncertain.
const MarkCase MarkCases[] = {
    {"two-way same", {.content = "same"}, R"({"content":"same"})"},
    {"maybe differs", {.content = "maybeDiffers"}, R"({"content":"differs","uncertain":true})"},
    {"only a name differs",
     {.content = "same", .naming = "nameDiffers"},
     R"({"content":"same","naming":"nameDiffers"})"},
    {"moved with another path",
     {.content = "moved", .naming = "pathDiffers"},
     R"({"content":"moved","naming":"pathDiffers"})"},
    {"unchanged three-way row", {}, R"({"conflict":false})"},
    {"container without conflicts", {.a = "changed", .container = true}, R"({"a":"changed","conflict":false})"},
    {"workbook holding conflicting sheets",
     {.a = "changed", .b = "changed", .container = true, .hasConflicts = true},
     R"({"a":"changed","b":"changed","conflict":false,"hasConflicts":true})"},
    {"cell changed apart",
     {.a = "changed", .b = "changed", .relation = "conflict"},
     R"({"a":"changed","b":"changed","relation":"conflict","conflict":true})"},
    {"cell changed alike",
     {.a = "changed", .b = "changed", .relation = "same"},
     R"({"a":"changed","b":"changed","relation":"same","conflict":false})"},
    {"changed against deleted", {.a = "changed", .b = "deleted"}, R"({"a":"changed","b":"deleted","conflict":true})"},
    {"one side only", {.a = "added"}, R"({"a":"added","conflict":false})"},
    {"renamed on one side, changed on the other",
     {.aRenamed = true, .b = "changed"},
     R"({"aRenamed":true,"b":"changed","conflict":true})"},
    {"renamed alike",
     {.aRenamed = true, .bRenamed = true, .renameRelation = "same"},
     R"({"aRenamed":true,"bRenamed":true,"renameRelation":"same","conflict":false})"},
    {"renamed apart",
     {.aRenamed = true, .bRenamed = true, .renameRelation = "conflict"},
     R"({"aRenamed":true,"bRenamed":true,"renameRelation":"conflict","conflict":true})"},
    {"uncertain relation",
     {.a = "changed", .b = "changed", .relation = "same", .relationUncertain = true},
     R"({"a":"changed","b":"changed","relation":"same","conflict":false,"uncertain":true})"},
    {"uncertain side", {.b = "added", .bUncertain = true}, R"({"b":"added","conflict":false,"uncertain":true})"},
};

class MarkViewTable : public ::testing::TestWithParam<MarkCase> {};

TEST_P(MarkViewTable, WritesOnlyTheMembersOfItsForm) {
  // Instances are numbered, not named, so the what text is added to tell which case failed.
  EXPECT_EQ(McpJsonContext::ToJson(MarkView::From(GetParam().stored)), GetParam().json) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Marks, MarkViewTable, ::testing::ValuesIn(MarkCases));

}  // namespace
}  // namespace Ruvex::Mcp::Results
