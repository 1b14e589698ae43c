#pragma once

namespace quillcut {

// Whether the window may close, decided with the page: a request to close (the window manager's)
// asks the page, which settles unsaved work and then quits; a page that cannot be asked (its
// handler is missing, it has ended) or that does not take the request within the wait lets the
// window close at once. Each ask is numbered, so an answer or a timeout that belongs to an
// earlier ask changes nothing.
class CloseGuard {
 public:
  enum class Action { None, AskPage, Close };
  enum class PageAnswer { TakesOver, CannotAnswer };

  // How long the window waits for the page to take a request before closing without it.
  static constexpr unsigned kPageWaitMs = 3000;

  // The window was asked to close. AskPage starts ask number `ask()`.
  Action request();
  Action answered(unsigned ask, PageAnswer answer);
  Action timed_out(unsigned ask);
  // The page (or the program itself) quits: no more asking.
  Action quit();

  unsigned ask() const { return asking_; }
  bool closing() const { return closing_; }

 private:
  Action close();

  unsigned asked_ = 0;
  // The ask waiting for the page's answer, 0 for none.
  unsigned asking_ = 0;
  bool closing_ = false;
};

}  // namespace quillcut
