/*
 * Builds the two kinds of answer and checks and prints request IDs.
 */
#include "Ruvex.Mcp/Protocol/JsonRpc.h"

namespace Ruvex::Mcp {

using UseCase::Json;

Json JsonRpc::Result(const Json& id, Json result) {
  Json message = Json::object();
  message["jsonrpc"] = "2.0";
  message["id"] = id;
  message["result"] = std::move(result);
  return message;
}

Json JsonRpc::Error(const Json& id, int code, std::string_view message) {
  Json error = Json::object();
  error["code"] = code;
  error["message"] = std::string(message);
  Json answer = Json::object();
  answer["jsonrpc"] = "2.0";
  answer["id"] = id;
  answer["error"] = std::move(error);
  return answer;
}

// A fraction such as 1.5 fails, and so does null.
bool JsonRpc::IsValidId(const Json& id) { return id.is_string() || id.is_number_integer(); }

// Dumping as JSON keeps the string "1", quotes included, apart from the number 1.
std::string JsonRpc::IdText(const Json& id) { return UseCase::DumpJson(id); }

}  // namespace Ruvex::Mcp
