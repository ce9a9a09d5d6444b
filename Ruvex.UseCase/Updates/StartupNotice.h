#pragma once
// What the desktop program shows at start-up before anything else.

namespace Ruvex::UseCase::Updates {

enum class StartupNotice { None = 0, ConsentRequired = 1, NewVersionNotice = 2 };

}  // namespace Ruvex::UseCase::Updates
