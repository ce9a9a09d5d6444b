#include "Ruvex.UseCase/Sessions/OptionsJson.h"

#include <cmath>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.UseCase/Sessions/JsonFields.h"

namespace Ruvex::UseCase::OptionsJson {

namespace {

using namespace Core::Comparison;
namespace F = JsonFields;

void WriteFactors(JsonWriter& out, const WeightFactorMap& factors) {
  out.BeginObject();
  for (const auto& [index, factor] : factors) {
    out.Key(std::to_string(index));
    out.Number(factor);
  }
  out.EndObject();
}

void WritePins(JsonWriter& out, const PinMap& pins) {
  out.BeginObject();
  for (const auto& [a, b] : pins) {
    out.Key(std::to_string(a));
    out.Integer(b);
  }
  out.EndObject();
}

void WriteAntiPins(JsonWriter& out, const AntiPinList& antiPins) {
  out.BeginArray();
  for (const AntiPin& antiPin : antiPins) {
    out.BeginObject();
    out.Key("A");
    antiPin.A() ? out.Integer(*antiPin.A()) : out.Null();
    out.Key("B");
    antiPin.B() ? out.Integer(*antiPin.B()) : out.Null();
    out.EndObject();
  }
  out.EndArray();
}

void WriteSheetWeights(JsonWriter& out, const SheetWeightFactors& weights) {
  out.BeginObject();
  out.Key("ColumnFactorsA");
  WriteFactors(out, weights.ColumnFactorsA);
  out.Key("ColumnFactorsB");
  WriteFactors(out, weights.ColumnFactorsB);
  out.Key("RowFactorsA");
  WriteFactors(out, weights.RowFactorsA);
  out.Key("RowFactorsB");
  WriteFactors(out, weights.RowFactorsB);
  out.EndObject();
}

void WriteSheetPins(JsonWriter& out, const SheetPins& pins) {
  out.BeginObject();
  out.Key("RowPins");
  WritePins(out, pins.RowPins);
  out.Key("ColumnPins");
  WritePins(out, pins.ColumnPins);
  out.Key("RowAntiPins");
  WriteAntiPins(out, pins.RowAntiPins);
  out.Key("ColumnAntiPins");
  WriteAntiPins(out, pins.ColumnAntiPins);
  out.EndObject();
}

// Absent or null: the empty map.
WeightFactorMap ReadFactors(const Json& object, std::string_view key) {
  const Json* map = F::OptionalObject(object, key);
  if (!map || map->empty()) return {};
  std::map<int, double> factors;
  for (const auto& [name, value] : map->items()) factors[F::IntegerKey(name)] = F::RealValue(value, key);
  try {
    return WeightFactorMap(std::move(factors), key);
  } catch (const Core::Common::ArgumentException& e) {
    throw Core::Common::FormatException(e.what());
  }
}

PinMap ReadPins(const Json& object, std::string_view key) {
  const Json* map = F::OptionalObject(object, key);
  if (!map || map->empty()) return {};
  std::map<int, int> pins;
  for (const auto& [name, value] : map->items()) pins[F::IntegerKey(name)] = F::IntegerValue<int>(value, key);
  return PinMap(std::move(pins));
}

AntiPinList ReadAntiPins(const Json& object, std::string_view key) {
  const Json* array = F::OptionalArray(object, key);
  if (!array || array->empty()) return {};
  std::vector<AntiPin> antiPins;
  antiPins.reserve(array->size());
  for (const Json& element : *array) {
    if (!element.is_object()) F::Malformed(key, "a list of anti-pin objects");
    // The constructor's own checks decide: no side, or a negative one, is malformed.
    try {
      antiPins.emplace_back(F::OptionalInteger(element, "A"), F::OptionalInteger(element, "B"));
    } catch (const Core::Common::ArgumentException& e) {
      throw Core::Common::FormatException(e.what());
    } catch (const Core::Common::ArgumentOutOfRangeException& e) {
      throw Core::Common::FormatException(e.what());
    }
  }
  return AntiPinList(std::move(antiPins));
}

// A sheet entry holding null reads as the empty record.
SheetWeightFactors ReadSheetWeights(const Json& value, std::string_view key) {
  if (value.is_null()) return SheetWeightFactors::Empty();
  if (!value.is_object()) F::Malformed(key, "an object of sheet weight factors");
  return {ReadFactors(value, "ColumnFactorsA"), ReadFactors(value, "ColumnFactorsB"), ReadFactors(value, "RowFactorsA"),
          ReadFactors(value, "RowFactorsB")};
}

SheetPins ReadSheetPins(const Json& value, std::string_view key) {
  if (value.is_null()) return SheetPins::Empty();
  if (!value.is_object()) F::Malformed(key, "an object of sheet pins");
  return {ReadPins(value, "RowPins"), ReadPins(value, "ColumnPins"), ReadAntiPins(value, "RowAntiPins"),
          ReadAntiPins(value, "ColumnAntiPins")};
}

}  // namespace

void RequireWritable(const ComparisonOptions& options) {
  for (const double value : {options.WeakMatchReleaseFloor, options.MoveFloor, options.MoveOpenCost,
                             options.MoveMinAgreeRarity, options.MoveDiffPenalty})
    if (!std::isfinite(value))
      throw Core::Common::ArgumentException("record", "The options hold a tuning value that is not a finite number.");
}

void Write(JsonWriter& out, const ComparisonOptions& o) {
  out.BeginObject();
  out.Key("ConsiderRowGaps");
  out.Bool(o.ConsiderRowGaps);
  out.Key("ConsiderColumnGaps");
  out.Bool(o.ConsiderColumnGaps);
  out.Key("MaxRcIterations");
  out.Integer(o.MaxRcIterations);
  out.Key("TryBothOrders");
  out.Bool(o.TryBothOrders);
  out.Key("UseRarityWeight");
  out.Bool(o.UseRarityWeight);
  out.Key("EnableFuzzyNameMatching");
  out.Bool(o.EnableFuzzyNameMatching);
  out.Key("CompareByFormula");
  out.Bool(o.CompareByFormula);
  out.Key("CompareExtras");
  out.Bool(o.CompareExtras);
  out.Key("ColumnWeightFactorsA");
  WriteFactors(out, o.ColumnWeightFactorsA);
  out.Key("ColumnWeightFactorsB");
  WriteFactors(out, o.ColumnWeightFactorsB);
  out.Key("RowWeightFactorsA");
  WriteFactors(out, o.RowWeightFactorsA);
  out.Key("RowWeightFactorsB");
  WriteFactors(out, o.RowWeightFactorsB);
  out.Key("PerSheetWeightFactors");
  out.BeginObject();
  for (const auto& [sheet, weights] : o.PerSheetWeightFactors) {
    out.Key(sheet);
    WriteSheetWeights(out, weights);
  }
  out.EndObject();
  out.Key("RowPins");
  WritePins(out, o.RowPins);
  out.Key("ColumnPins");
  WritePins(out, o.ColumnPins);
  out.Key("RowAntiPins");
  WriteAntiPins(out, o.RowAntiPins);
  out.Key("ColumnAntiPins");
  WriteAntiPins(out, o.ColumnAntiPins);
  out.Key("PerSheetPins");
  out.BeginObject();
  for (const auto& [sheet, pins] : o.PerSheetPins) {
    out.Key(sheet);
    WriteSheetPins(out, pins);
  }
  out.EndObject();
  out.Key("DetectMoves");
  out.Bool(o.DetectMoves);
  out.Key("WeakMatchReleaseFloor");
  out.Number(o.WeakMatchReleaseFloor);
  out.Key("MoveReleaseBudgetPairs");
  out.Integer(o.MoveReleaseBudgetPairs);
  out.Key("MoveFloor");
  out.Number(o.MoveFloor);
  out.Key("MoveOpenCost");
  out.Number(o.MoveOpenCost);
  out.Key("MoveMinAgreeRarity");
  out.Number(o.MoveMinAgreeRarity);
  out.Key("MoveDiffPenalty");
  out.Number(o.MoveDiffPenalty);
  out.Key("MemoryMode");
  out.Integer(static_cast<int>(o.MemoryMode));
  out.Key("SaveMemoryBandBudgetBytes");
  out.Integer(o.SaveMemoryBandBudgetBytes);
  out.EndObject();
}

ComparisonOptions Read(const Json& object) {
  ComparisonOptions o;
  o.ConsiderRowGaps = F::Truth(object, "ConsiderRowGaps");
  o.ConsiderColumnGaps = F::Truth(object, "ConsiderColumnGaps");
  o.MaxRcIterations = F::Integer<int>(object, "MaxRcIterations");
  o.TryBothOrders = F::Truth(object, "TryBothOrders");
  o.UseRarityWeight = F::Truth(object, "UseRarityWeight");
  o.EnableFuzzyNameMatching = F::Truth(object, "EnableFuzzyNameMatching");
  o.CompareByFormula = F::Truth(object, "CompareByFormula");
  o.CompareExtras = F::Truth(object, "CompareExtras");
  o.ColumnWeightFactorsA = ReadFactors(object, "ColumnWeightFactorsA");
  o.ColumnWeightFactorsB = ReadFactors(object, "ColumnWeightFactorsB");
  o.RowWeightFactorsA = ReadFactors(object, "RowWeightFactorsA");
  o.RowWeightFactorsB = ReadFactors(object, "RowWeightFactorsB");
  if (const Json* perSheet = F::OptionalObject(object, "PerSheetWeightFactors"); perSheet && !perSheet->empty()) {
    std::map<std::string, SheetWeightFactors> weights;
    for (const auto& [sheet, value] : perSheet->items())
      weights[sheet] = ReadSheetWeights(value, "PerSheetWeightFactors");
    o.PerSheetWeightFactors = PerSheetWeightFactorsMap(std::move(weights));
  } else {
    o.PerSheetWeightFactors = {};
  }
  o.RowPins = ReadPins(object, "RowPins");
  o.ColumnPins = ReadPins(object, "ColumnPins");
  o.RowAntiPins = ReadAntiPins(object, "RowAntiPins");
  o.ColumnAntiPins = ReadAntiPins(object, "ColumnAntiPins");
  if (const Json* perSheet = F::OptionalObject(object, "PerSheetPins"); perSheet && !perSheet->empty()) {
    std::map<std::string, SheetPins> pins;
    for (const auto& [sheet, value] : perSheet->items()) pins[sheet] = ReadSheetPins(value, "PerSheetPins");
    o.PerSheetPins = PerSheetPinsMap(std::move(pins));
  } else {
    o.PerSheetPins = {};
  }
  o.DetectMoves = F::Truth(object, "DetectMoves");
  o.WeakMatchReleaseFloor = F::Real(object, "WeakMatchReleaseFloor");
  o.MoveReleaseBudgetPairs = F::Integer<std::int64_t>(object, "MoveReleaseBudgetPairs");
  o.MoveFloor = F::Real(object, "MoveFloor");
  o.MoveOpenCost = F::Real(object, "MoveOpenCost");
  o.MoveMinAgreeRarity = F::Real(object, "MoveMinAgreeRarity");
  o.MoveDiffPenalty = F::Real(object, "MoveDiffPenalty");
  // Stored as its number only; a name is malformed.
  const Json* mode = F::Find(object, "MemoryMode");
  const int memoryMode = mode ? F::IntegerValue<int>(*mode, "MemoryMode") : 0;
  if (memoryMode != 0 && memoryMode != 1) F::Malformed("MemoryMode", "0 or 1");
  o.MemoryMode = static_cast<MemoryMode>(memoryMode);
  o.SaveMemoryBandBudgetBytes = F::Integer<std::int64_t>(object, "SaveMemoryBandBudgetBytes");
  return o;
}

}  // namespace Ruvex::UseCase::OptionsJson
