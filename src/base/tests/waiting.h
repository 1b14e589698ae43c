#pragma once

#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace quillcut::testing {

// How long a test waits for something before it gives up. It only turns a hang into a failure that
// says what never came: no test relies on it being short, so it leaves room for a loaded machine.
inline constexpr std::chrono::milliseconds kPatience = std::chrono::minutes(2);

// Succeeds once `done` holds; fails, naming `what`, if it still does not after `patience`.
inline ::testing::AssertionResult eventually(const std::function<bool()>& done, const std::string& what,
                                             std::chrono::milliseconds patience = kPatience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return ::testing::AssertionFailure() << "gave up waiting for " << what;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return ::testing::AssertionSuccess();
}

// The same while running the default main loop, where answers from other threads arrive. A timer
// wakes the loop now and then, so that it looks again at `done` (which may turn true on another
// thread, with nothing for the loop to run) and at the time.
inline ::testing::AssertionResult run_loop_until(const std::function<bool()>& done, const std::string& what,
                                                 std::chrono::milliseconds patience = kPatience) {
  const guint wake = g_timeout_add(5, +[](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  const auto deadline = std::chrono::steady_clock::now() + patience;
  bool in_time = true;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) {
      in_time = false;
      break;
    }
    g_main_context_iteration(nullptr, TRUE);
  }
  g_source_remove(wake);
  if (!in_time) return ::testing::AssertionFailure() << "gave up waiting for " << what;
  return ::testing::AssertionSuccess();
}

}  // namespace quillcut::testing
