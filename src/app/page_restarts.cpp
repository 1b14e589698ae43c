/*
 * Keeps a sliding window of the allowed restart times, oldest first; refused ones are not
 * recorded.
 */
#include "app/page_restarts.h"

namespace quillcut {

bool PageRestarts::allow(Clock::time_point now) {
  while (!recent_.empty() && now - recent_.front() >= kWithin) recent_.pop_front();
  if (recent_.size() >= kMaxRestarts) return false;
  recent_.push_back(now);
  return true;
}

}  // namespace quillcut
