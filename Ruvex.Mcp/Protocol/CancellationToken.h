#pragma once
// Cancellation of one tool call: the server holds the source and cancels it
// when the client withdraws the request or the session ends; the tool polls
// the token and leaves by throwing OperationCancelled, which is neither
// reported nor answered. The types are the core's own.

#include "Ruvex.Core/Common/CancellationToken.h"

namespace Ruvex::Mcp {

using Core::Common::CancellationSource;
using Core::Common::CancellationToken;
using Core::Common::OperationCancelled;

}  // namespace Ruvex::Mcp
