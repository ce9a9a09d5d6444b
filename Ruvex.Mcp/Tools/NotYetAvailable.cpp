#include "Ruvex.Mcp/Tools/NotYetAvailable.h"

#include <string>

#include "Ruvex.Core/Common/UserSideException.h"

namespace Ruvex::Mcp::Tools {

void NotYetAvailable(std::string_view tool) {
  throw Core::Common::UserSideException(std::string(tool) + " はこのサーバではまだ使えません。");
}

}  // namespace Ruvex::Mcp::Tools
