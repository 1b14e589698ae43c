#include "app/page_restarts.h"

#include <gtest/gtest.h>

namespace quillcut {
namespace {

using std::chrono::seconds;

TEST(PageRestarts, GivesUpOnAPageThatKeepsEndingButNotForever) {
  PageRestarts restarts;
  const auto start = PageRestarts::Clock::now();
  const struct {
    seconds at;
    bool allowed;
  } steps[] = {
      {seconds(0), true},  {seconds(5), true},  {seconds(10), true},
      // A fourth within a minute of the first is refused and not counted.
      {seconds(20), false}, {seconds(59), false},
      // A minute after the first, one is allowed again.
      {seconds(60), true}, {seconds(61), false}, {seconds(70), true},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.at.count());
    EXPECT_EQ(restarts.allow(start + step.at), step.allowed);
  }
}

}  // namespace
}  // namespace quillcut
