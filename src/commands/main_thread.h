#pragma once

#include <functional>

namespace quillcut {

// Runs `work` on the thread that runs the default main loop (GTK's, or the command
// line's), at its next turn, and releases it there. Workers hand their results back only
// through here.
void run_on_main_thread(std::function<void()> work);

}  // namespace quillcut
