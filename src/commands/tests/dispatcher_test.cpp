#include "commands/dispatcher.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "commands/tests/command_harness.h"

namespace quillcut {
namespace {

using testing::call;

Catalogue test_catalogue() {
  Catalogue catalogue = host_catalogue(paths::process_surroundings());
  catalogue.push_back({"echo_later", AsyncCommand{[](const Args& args) -> Result<Work> {
                         auto text = args.text("text");
                         if (!text) return std::move(text).take_error();
                         return Work([text = text.value()]() -> Answer { return Json(text); });
                       }}});
  catalogue.push_back({"explode", AsyncCommand{[](const Args&) -> Result<Work> {
                         return Work([]() -> Answer { throw std::runtime_error("disk on fire"); });
                       }}});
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
      {"inline command", Args("get_backend_url", {{"extra", 1}}), "\"http://127.0.0.1:8000\""},
      {"asynchronous result", Args("echo_later", {{"text", "hi"}}), "\"hi\""},
      {"asynchronous extraction error", Args("echo_later", Json::object()),
       "error: command echo_later missing required key text"},
      {"asynchronous error text", Args("refuse", Json::object()), "error: Python script failed: no"},
      {"work that throws", Args("explode", Json::object()), "error: Task error: disk on fire"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(call(dispatcher, c.args), c.expected);
  }
}

}  // namespace
}  // namespace quillcut
