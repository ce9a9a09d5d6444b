/*
 * Turns the nested JSON of per-sheet weights and pins into typed records, one per sheet name.
 * ArgumentObject wraps each level, from the sheets to a sheet's members and on to a single pin,
 * and small readers convert the leaves. A member that is absent stays nullopt, so later steps can
 * tell "not given" from "given but empty". Only the kind of a value is settled here; row numbers
 * stay 1-based and column letters stay text until PinParse and WeightParse interpret them.
 */
#include "Ruvex.Mcp/Arguments/SheetInputs.h"

#include <cstdlib>
#include <stdexcept>

#include "Ruvex.Core/Common/IntegerText.h"
#include "Ruvex.Mcp/Arguments/ArgumentObject.h"

namespace Ruvex::Mcp {

namespace {

double NumberOf(const Json& value, const std::string& key) {
  if (value.is_number()) return value.get<double>();
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    // strtod stops at the first character it cannot use, so "0.5x" is rejected by its end
    // position. The empty text needs its own test, because there the end equals the start and
    // would pass as 0. Words such as "inf" and "nan" do pass, and WeightParse refuses them as not
    // finite.
    if (!text.empty() && end == text.c_str() + text.size()) return number;
  }
  throw std::invalid_argument(key + ": not a number");
}

std::optional<int> IntOf(const Json* value, const std::string& key) {
  // A pin side may be left out, so absence is no error here; PinParse decides whether that side
  // was needed.
  if (!value) return std::nullopt;
  if (value->is_number_integer()) return value->get<int>();
  // A text that is not an integer falls through to the throw below, as does a JSON number with a
  // fraction such as 2.5.
  if (value->is_string())
    if (const auto number = Core::Common::ParseInt32(value->get_ref<const std::string&>())) return *number;
  throw std::invalid_argument(key + ": not an integer");
}

std::optional<std::string> TextOf(const Json* value) {
  if (!value) return std::nullopt;
  // A value that is not a string is kept as its JSON text, so 3 becomes "3" and a later refusal
  // can quote it.
  return value->is_string() ? value->get<std::string>() : value->dump();
}

std::optional<Results::TextMap<double>> Factors(const ArgumentObject& weights, std::string_view key) {
  const Json* member = weights.Member(key);
  // nullopt makes WeightParse keep the earlier factors as they are.
  if (!member) return std::nullopt;
  Results::TextMap<double> factors;
  // Labels are stored as written, and the label also serves as the name in NumberOf's error.
  for (const auto& [label, value] : ArgumentObject(member).Members())
    factors.emplace_back(label, NumberOf(*value, label));
  return factors;
}

// The loop shared by the four pin lists; `read` builds one pin from the wrapped element, so rows
// and columns differ only in the function passed in.
template <class Pin, class Read>
std::optional<std::vector<Pin>> PinList(const ArgumentObject& pins, std::string_view key, const Read& read) {
  const Json* member = pins.Member(key);
  if (!member || !member->is_array()) return std::nullopt;
  std::vector<Pin> list;
  for (const Json& item : *member) {
    const ArgumentObject pin(&item);
    list.push_back(read(pin));
  }
  return list;
}

}  // namespace

std::vector<std::pair<std::string, Tools::SheetWeightsInput>> SheetInputs::Weights(const Json* sheetWeights) {
  std::vector<std::pair<std::string, Tools::SheetWeightsInput>> entries;
  for (const auto& [sheet, value] : ArgumentObject(sheetWeights).Members()) {
    const ArgumentObject weights(value);
    // Designated initializers must follow the order in which the record declares its fields, or
    // the code does not compile.
    entries.emplace_back(sheet, Tools::SheetWeightsInput{.columnWeights = Factors(weights, "columnWeights"),
                                                         .rowWeights = Factors(weights, "rowWeights"),
                                                         .columnWeightsA = Factors(weights, "columnWeightsA"),
                                                         .columnWeightsB = Factors(weights, "columnWeightsB"),
                                                         .rowWeightsA = Factors(weights, "rowWeightsA"),
                                                         .rowWeightsB = Factors(weights, "rowWeightsB")});
  }
  return entries;
}

std::vector<std::pair<std::string, Tools::SheetPinsInput>> SheetInputs::Pins(const Json* sheetPins) {
  // Rows are read as integers and columns as text. Pins and anti-pins have the same element shape,
  // so each reader serves both.
  const auto row = [](const ArgumentObject& pin) {
    return Tools::RowPinInput{.a = IntOf(pin.Member("a"), "a"), .b = IntOf(pin.Member("b"), "b")};
  };
  const auto column = [](const ArgumentObject& pin) {
    return Tools::ColumnPinInput{.a = TextOf(pin.Member("a")), .b = TextOf(pin.Member("b"))};
  };
  std::vector<std::pair<std::string, Tools::SheetPinsInput>> entries;
  for (const auto& [sheet, value] : ArgumentObject(sheetPins).Members()) {
    const ArgumentObject pins(value);
    entries.emplace_back(
        sheet, Tools::SheetPinsInput{.rowPins = PinList<Tools::RowPinInput>(pins, "rowPins", row),
                                     .colPins = PinList<Tools::ColumnPinInput>(pins, "colPins", column),
                                     .rowAntiPins = PinList<Tools::RowPinInput>(pins, "rowAntiPins", row),
                                     .colAntiPins = PinList<Tools::ColumnPinInput>(pins, "colAntiPins", column)});
  }
  return entries;
}

}  // namespace Ruvex::Mcp
