#pragma once
// Session records for the tests: one with every property and every kind of
// nested record filled, and the texts of a few stored forms.

#include "Ruvex.UseCase/Sessions/SessionRecord.h"

namespace Ruvex::UseCase::Testing {

SessionRecord FullSessionRecord();
ComparisonRow TwoWayCellRow();
ComparisonRow ThreeWayCellRow();

inline constexpr const char* DefaultOptionsJson =
    R"({"ConsiderRowGaps":true,"ConsiderColumnGaps":true,"MaxRcIterations":10,"TryBothOrders":false,)"
    R"("UseRarityWeight":true,"EnableFuzzyNameMatching":true,"CompareByFormula":false,"CompareExtras":false,)"
    R"("ColumnWeightFactorsA":{},"ColumnWeightFactorsB":{},"RowWeightFactorsA":{},"RowWeightFactorsB":{},)"
    R"("PerSheetWeightFactors":{},"RowPins":{},"ColumnPins":{},"RowAntiPins":[],"ColumnAntiPins":[],)"
    R"("PerSheetPins":{},"DetectMoves":true,"WeakMatchReleaseFloor":0,"MoveReleaseBudgetPairs":25000000,)"
    R"("MoveFloor":0.3,"MoveOpenCost":0.05,"MoveMinAgreeRarity":3,"MoveDiffPenalty":3,"MemoryMode":0,)"
    R"("SaveMemoryBandBudgetBytes":268435456})";

}  // namespace Ruvex::UseCase::Testing
