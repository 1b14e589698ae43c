#include "commands/dispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>

#include "base/tests/waiting.h"
#include "commands/tests/command_harness.h"

namespace quillcut {
namespace {

using testing::call;

Catalogue test_catalogue() {
  Catalogue catalogue = host_catalogue(paths::process_surroundings());
  catalogue.push_back({"echo_now", InlineCommand{[](const Args&) -> Answer { return Json("now"); }}});
  catalogue.push_back({"echo_later", AsyncCommand{[](const Args& args) -> Result<Work> {
                         auto text = args.text("text");
                         if (!text) return std::move(text).take_error();
                         return Work([text = text.value()]() -> Answer { return Json(text); });
                       }}});
  catalogue.push_back({"explode", AsyncCommand{[](const Args&) -> Result<Work> {
                         return Work([]() -> Answer { throw std::runtime_error("disk on fire"); });
                       }}});
  catalogue.push_back({"inline_explode", InlineCommand{[](const Args&) -> Answer { throw std::runtime_error("no disk"); }}});
  catalogue.push_back({"prepare_explode", AsyncCommand{[](const Args&) -> Result<Work> { throw std::bad_alloc(); }}});
  catalogue.push_back({"refuse", AsyncCommand{[](const Args&) -> Result<Work> {
                         return Work([]() -> Answer { return error("Python script failed: no"); });
                       }}});
  return catalogue;
}

TEST(Dispatcher, AnswersEveryCallOnce) {
  const Dispatcher dispatcher(test_catalogue());
  const struct {
    const char* name;
    Args args;
    std::string expected;
  } cases[] = {
      {"unknown name", Args("Get_Backend_Url", Json::object()), "error: Command Get_Backend_Url not found"},
      {"inline command", Args("echo_now", {{"extra", 1}}), "\"now\""},
      {"asynchronous result", Args("echo_later", {{"text", "hi"}}), "\"hi\""},
      {"asynchronous extraction error", Args("echo_later", Json::object()),
       "error: command echo_later missing required key text"},
      {"asynchronous error text", Args("refuse", Json::object()), "error: Python script failed: no"},
      {"work that throws", Args("explode", Json::object()), "error: Task error: disk on fire"},
      {"inline command that throws", Args("inline_explode", Json::object()), "error: Task error: no disk"},
      {"reading arguments that throws", Args("prepare_explode", Json::object()), "error: Task error: std::bad_alloc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(call(dispatcher, c.args), c.expected);
  }
}

// Stands for what a page's reply holds: objects that may be used and released only on the main
// thread. Counts those alive and every use or release elsewhere.
class MainThreadBound {
 public:
  MainThreadBound(std::atomic<int>& alive, std::atomic<int>& strays) : alive_(alive), strays_(strays) { ++alive_; }
  ~MainThreadBound() {
    check();
    --alive_;
  }
  MainThreadBound(const MainThreadBound&) = delete;
  MainThreadBound& operator=(const MainThreadBound&) = delete;

  void check() const {
    if (std::this_thread::get_id() != main_) ++strays_;
  }

 private:
  std::atomic<int>& alive_;
  std::atomic<int>& strays_;
  std::thread::id main_ = std::this_thread::get_id();
};

// Many calls at once, their replies counting every use or release off the main thread. The loop
// either runs while the work goes on or starts only once all of it has ended.
TEST(Dispatcher, CallsAndReleasesEveryReplyOnTheMainThread) {
  constexpr int kCalls = 300;
  for (const bool loop_starts_late : {false, true}) {
    SCOPED_TRACE(loop_starts_late ? "loop started after the work" : "loop running");
    std::atomic<int> ended{0};
    std::atomic<int> alive{0};
    std::atomic<int> strays{0};
    std::atomic<int> answered{0};
    const Dispatcher dispatcher(Catalogue{{"work", AsyncCommand{[&ended](const Args&) -> Result<Work> {
                                             return Work([&ended]() -> Answer {
                                               ++ended;
                                               return Json(nullptr);
                                             });
                                           }}}});
    for (int i = 0; i < kCalls; ++i) {
      auto bound = std::make_shared<MainThreadBound>(alive, strays);
      dispatcher.dispatch(Args("work", Json::object()), [bound, &answered](Answer) {
        bound->check();
        ++answered;
      });
    }
    if (loop_starts_late) {
      ASSERT_TRUE(testing::eventually([&] { return ended >= kCalls; }, "every call's work to end"));
    }
    // A reply run elsewhere would leave the loop with nothing to run, and a reply's last owner may
    // still be letting go on a worker: the wait wakes on its own to look again.
    ASSERT_TRUE(testing::run_loop_until([&] { return answered >= kCalls && alive == 0; },
                                        "every reply to be answered and released"))
        << answered << " of " << kCalls << " answered, " << alive << " not released";
    EXPECT_EQ(answered, kCalls);
    EXPECT_EQ(strays, 0);
  }
}

}  // namespace
}  // namespace quillcut
