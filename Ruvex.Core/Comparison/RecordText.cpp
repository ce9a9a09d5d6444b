/*
 * Turns numbers, pin maps, anti-pin lists and weight factor maps into one-line text.
 */
#include "Ruvex.Core/Comparison/RecordText.h"

#include <charconv>
#include <cmath>

namespace Ruvex::Core::Comparison::RecordText {

std::string Number(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  // The shortest text that reads back as the same double has at most 24 characters, as in
  // -2.2250738585072014e-308, so it fits.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string Of(const PinMap& pins) {
  std::string text = "{";
  // Text longer than its opening brace means an entry came before: "{ 1 -> 2, 3 -> 4 }", but "{}"
  // for an empty map.
  for (const auto& [a, b] : pins)
    text += (text.size() > 1 ? ", " : " ") + std::to_string(a) + " -> " + std::to_string(b);
  return text + (text.size() > 1 ? " }" : "}");
}

std::string Of(const AntiPinList& antiPins) {
  std::string text = "[";
  for (const auto& antiPin : antiPins) text += (text.size() > 1 ? ", " : "") + antiPin.ToString();
  return text + "]";
}

std::string Of(const WeightFactorMap& factors) {
  std::string text = "{";
  for (const auto& [index, factor] : factors)
    text += (text.size() > 1 ? ", " : " ") + std::to_string(index) + " -> " + Number(factor);
  return text + (text.size() > 1 ? " }" : "}");
}

}  // namespace Ruvex::Core::Comparison::RecordText
