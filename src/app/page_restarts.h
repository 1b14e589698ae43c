#pragma once

#include <chrono>
#include <deque>

namespace quillcut {

// Whether to load the interface again after its web process ended abnormally (the page's own
// recovery then offers the autosave). A page that keeps ending soon after it loads is given up on
// instead of being loaded forever.
class PageRestarts {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr unsigned kMaxRestarts = 3;
  static constexpr std::chrono::seconds kWithin{60};

  // Counts a restart at `now` when one is allowed.
  bool allow(Clock::time_point now);

 private:
  std::deque<Clock::time_point> recent_;
};

}  // namespace quillcut
