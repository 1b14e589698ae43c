/*
 * Moves from idle to asking to closing; close() is the one way into closing, and after it request,
 * answered, timed_out and quit return None, so Close is handed out once.
 */
#include "app/close_guard.h"

namespace quillcut {

CloseGuard::Action CloseGuard::request() {
  if (closing_) return Action::None;
  // Asking again replaces the pending number: after asks 1 and 2, an answer to 1 is ignored.
  asking_ = ++asked_;
  return Action::AskPage;
}

CloseGuard::Action CloseGuard::answered(unsigned ask, PageAnswer answer) {
  if (closing_ || asking_ == 0 || ask != asking_) return Action::None;
  asking_ = 0;
  return answer == PageAnswer::TakesOver ? Action::None : close();
}

CloseGuard::Action CloseGuard::timed_out(unsigned ask) {
  if (closing_ || asking_ == 0 || ask != asking_) return Action::None;
  return close();
}

CloseGuard::Action CloseGuard::quit() { return closing_ ? Action::None : close(); }

CloseGuard::Action CloseGuard::close() {
  closing_ = true;
  asking_ = 0;
  return Action::Close;
}

}  // namespace quillcut
