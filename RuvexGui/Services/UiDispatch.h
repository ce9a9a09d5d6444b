#pragma once
// Hands work to the user-interface thread: the thread of the Qt application
// object. Without an application object (plain tests) work runs at once on
// the calling thread.

#include <chrono>
#include <functional>

namespace Ruvex::Gui {

// Whether the calling thread is the user-interface thread of a running
// application object (the thread has a "synchronization context").
bool OnUiThread();
// Queues `work` on the user-interface thread, in order; runs it at once when
// there is no application object.
void PostToUi(std::function<void()> work);
// Queues `work` on the user-interface thread after `delay`; called there.
void PostToUiAfter(std::chrono::milliseconds delay, std::function<void()> work);

}  // namespace Ruvex::Gui
