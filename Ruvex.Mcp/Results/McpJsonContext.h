#pragma once
// The one JSON encoding of every record that crosses the server's boundary:
// an object per record with its members' declared names as keys, in declared
// order; a member without a value is left out, never written as null; numbers
// in their shortest form that reads back the same (3, not 3.0); lists as
// arrays and maps as objects in their own order; compact, and non-ASCII text
// as it is (only what JSON requires is escaped; invalid UTF-8 becomes U+FFFD).
//
// A record is added by giving it a Write overload here.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Ruvex.Mcp/Results/AlignmentResult.h"
#include "Ruvex.Mcp/Results/CleanupResult.h"
#include "Ruvex.Mcp/Results/CompareResult.h"
#include "Ruvex.Mcp/Results/EffectiveSettingsView.h"
#include "Ruvex.Mcp/Results/KindCount.h"
#include "Ruvex.Mcp/Results/MarkView.h"
#include "Ruvex.Mcp/Results/MatchedResult.h"
#include "Ruvex.Mcp/Results/OpenResult.h"
#include "Ruvex.Mcp/Results/PageInfo.h"
#include "Ruvex.Mcp/Results/PinsView.h"
#include "Ruvex.Mcp/Results/ReadCellsResult.h"
#include "Ruvex.Mcp/Results/RowView.h"
#include "Ruvex.Mcp/Results/RowsResult.h"
#include "Ruvex.Mcp/Results/ScoresResult.h"
#include "Ruvex.Mcp/Results/SheetScoresView.h"
#include "Ruvex.Mcp/Results/TextMap.h"
#include "Ruvex.Mcp/Results/ThreeWayCompareResult.h"
#include "Ruvex.Mcp/Results/WeightsView.h"
#include "Ruvex.Mcp/Tools/ColumnPinInput.h"
#include "Ruvex.Mcp/Tools/HelpResult.h"
#include "Ruvex.Mcp/Tools/ProtectedScanResult.h"
#include "Ruvex.Mcp/Tools/RowPinInput.h"
#include "Ruvex.UseCase/Json/JsonWriter.h"
#include "Ruvex.UseCase/Results/RowSide.h"
#include "Ruvex.UseCase/Sessions/AxisAlignment.h"
#include "Ruvex.UseCase/Sessions/LineScoreView.h"
#include "Ruvex.UseCase/Sessions/MovePair.h"
#include "Ruvex.UseCase/Sessions/TwoWayIds.h"

namespace Ruvex::Mcp {

class McpJsonContext {
 public:
  using JsonWriter = UseCase::JsonWriter;

  // The compact JSON text of a value.
  template <class T>
  static std::string ToJson(const T& value) {
    return UseCase::JsonText([&](JsonWriter& out) { Write(out, value); });
  }

  // The members of one record: absent values are skipped.
  class Members {
   public:
    explicit Members(JsonWriter& out) : out_(out) { out_.BeginObject(); }
    void End() { out_.EndObject(); }

    template <class T>
    Members& Add(std::string_view key, const T& value) {
      out_.Key(key);
      McpJsonContext::Write(out_, value);
      return *this;
    }
    template <class T>
    Members& Add(std::string_view key, const std::optional<T>& value) {
      if (value) Add(key, *value);
      return *this;
    }
    Members& Add(std::string_view key, const UseCase::OptionalText& value) {
      if (value) Add(key, *value);
      return *this;
    }

   private:
    JsonWriter& out_;
  };

  static void Write(JsonWriter& out, const std::string& value) { out.String(value); }
  static void Write(JsonWriter& out, const char* value) { out.String(value); }
  static void Write(JsonWriter& out, bool value) { out.Bool(value); }
  static void Write(JsonWriter& out, int value) { out.Integer(value); }
  static void Write(JsonWriter& out, double value) { out.Number(value); }

  template <class T>
  static void Write(JsonWriter& out, const std::vector<T>& items) {
    out.BeginArray();
    for (const T& item : items) Write(out, item);
    out.EndArray();
  }
  template <class V>
  static void Write(JsonWriter& out, const Results::TextMap<V>& map) {
    out.BeginObject();
    for (const auto& [key, value] : map) {
      out.Key(key);
      Write(out, value);
    }
    out.EndObject();
  }

  // Records shared with the session file.
  static void Write(JsonWriter& out, const UseCase::RowSide& side);
  static void Write(JsonWriter& out, const UseCase::AxisAlignment& axis);
  static void Write(JsonWriter& out, const UseCase::MovePair& move);
  static void Write(JsonWriter& out, const UseCase::LineScoreView& score);
  static void Write(JsonWriter& out, const UseCase::TwoWayIds& ids);

  // Detail payloads and their parts.
  static void Write(JsonWriter& out, const Results::KindCount& count);
  static void Write(JsonWriter& out, const Results::PageInfo& page);
  static void Write(JsonWriter& out, const Results::SheetScoresView& scores);
  static void Write(JsonWriter& out, const Results::MarkView& mark);
  static void Write(JsonWriter& out, const Results::RowView& row);
  static void Write(JsonWriter& out, const Results::RowsResult& result);
  static void Write(JsonWriter& out, const Results::AlignmentResult& result);
  static void Write(JsonWriter& out, const Results::ScoresPage& page);
  static void Write(JsonWriter& out, const Results::ScoresResult& result);
  static void Write(JsonWriter& out, const Results::MatchedPair& pair);
  static void Write(JsonWriter& out, const Results::MatchedAxis& axis);
  static void Write(JsonWriter& out, const Results::MatchedResult& result);
  static void Write(JsonWriter& out, const Results::RowCellsView& row);
  static void Write(JsonWriter& out, const Results::ReadCellsResult& result);
  static void Write(JsonWriter& out, const Results::WeightsView& weights);
  static void Write(JsonWriter& out, const Results::PinsView& pins);
  static void Write(JsonWriter& out, const Results::EffectiveSettingsView& settings);
  static void Write(JsonWriter& out, const Results::CompareResult& result);
  static void Write(JsonWriter& out, const Results::ThreeWayCompareResult& result);
  static void Write(JsonWriter& out, const Results::ThreeWayFolderCompareResult& result);
  static void Write(JsonWriter& out, const Results::OpenResult& result);
  static void Write(JsonWriter& out, const Results::CleanupResult& result);

  // Service payloads and input records.
  static void Write(JsonWriter& out, const Tools::HelpResult& help);
  static void Write(JsonWriter& out, const Tools::ProtectedScanResult& scan);
  static void Write(JsonWriter& out, const Tools::RowPinInput& pin);
  static void Write(JsonWriter& out, const Tools::ColumnPinInput& pin);
};

}  // namespace Ruvex::Mcp
