#pragma once
// The JSON-RPC 2.0 envelope of the protocol: the standard error codes and the
// shape of answers. Message bodies never reach the log: only methods and IDs.

#include <string>
#include <string_view>

#include "Ruvex.UseCase/Json/JsonText.h"

namespace Ruvex::Mcp {

struct JsonRpc {
  static constexpr int ParseError = -32700;
  static constexpr int InvalidRequest = -32600;
  static constexpr int MethodNotFound = -32601;
  static constexpr int InvalidParams = -32602;
  static constexpr int InternalError = -32603;

  static UseCase::Json Result(const UseCase::Json& id, UseCase::Json result);
  // `id` is JSON null when the request's ID could not be read.
  static UseCase::Json Error(const UseCase::Json& id, int code, std::string_view message);
  // A request ID the protocol allows: a string or an integer.
  static bool IsValidId(const UseCase::Json& id);
  // The ID as it appears in the log and as the key of a running call.
  static std::string IdText(const UseCase::Json& id);
};

}  // namespace Ruvex::Mcp
