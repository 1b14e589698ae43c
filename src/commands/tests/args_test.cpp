/*
 * Checks how Args turns a JSON argument object into typed values, and the exact error text it
 * gives when it cannot. The table pairs arguments with a small reader; the helpers flatten a
 * Result, often with an optional inside, into one string, so that a value, an absence and an error
 * are all compared the same way. The later tests cover the remaining types and a call that arrived
 * as bytes instead of JSON.
 */
#include "commands/args.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace quillcut {
namespace {

// Each case reads one key and renders the outcome as text: the value, "absent", or the error.
struct Case {
  std::string name;
  Json args;
  std::function<std::string(const Args&)> read;
  std::string expected;
};

// Callers spell out T: a lambda is not a std::function, so deducing T from the second argument
// would fail, whereas with T given the lambda simply converts.
template <typename T>
std::string outcome(const Result<T>& result, const std::function<std::string(const T&)>& show) {
  return result ? show(result.value()) : "error: " + result.error();
}

std::string text(const Args& a, const char* key) {
  return outcome<std::string>(a.text(key), [](const std::string& s) { return s; });
}

std::string optional_text(const Args& a, const char* key) {
  return outcome<std::optional<std::string>>(a.optional_text(key),
                                             [](const auto& v) { return v ? *v : std::string("absent"); });
}

std::string optional_integer(const Args& a, const char* key) {
  return outcome<std::optional<std::uint64_t>>(
      a.optional_integer(key), [](const auto& v) { return v ? std::to_string(*v) : std::string("absent"); });
}

// A comma follows each number, so [1, 2] reads "1,2," and an empty list would read as empty text,
// which stays distinct from "absent".
std::string optional_list(const Args& a, const char* key) {
  return outcome<std::optional<std::vector<std::uint64_t>>>(a.optional_integer_list(key), [](const auto& v) {
    if (!v) return std::string("absent");
    std::string joined;
    for (auto n : *v) joined += std::to_string(n) + ",";
    return joined;
  });
}

// Null and missing part ways here: for a required key, missing and null give different errors,
// while for an optional key both mean absent. A negative number is an invalid value, because its
// type is right, but a fraction is an invalid type. In a list the error describes the offending
// element, "x", and not the list.
const std::vector<Case> kCases = {
    {"required text present", {{"path", "/m"}}, [](auto& a) { return text(a, "path"); }, "/m"},
    {"required key missing", Json::object(), [](auto& a) { return text(a, "path"); },
     "error: command delete_model missing required key path"},
    {"required text of the wrong type", {{"path", 5}}, [](auto& a) { return text(a, "path"); },
     "error: invalid args `path` for command `delete_model`: invalid type: integer `5`, expected a string"},
    {"required text given null", {{"path", nullptr}}, [](auto& a) { return text(a, "path"); },
     "error: invalid args `path` for command `delete_model`: invalid type: null, expected a string"},
    {"extra keys are ignored", {{"path", "/m"}, {"other", true}}, [](auto& a) { return text(a, "path"); }, "/m"},
    {"optional text null is absent", {{"language", nullptr}}, [](auto& a) { return optional_text(a, "language"); },
     "absent"},
    {"optional text missing is absent", Json::object(), [](auto& a) { return optional_text(a, "language"); },
     "absent"},
    {"optional text of the wrong type", {{"language", true}}, [](auto& a) { return optional_text(a, "language"); },
     "error: invalid args `language` for command `delete_model`: invalid type: boolean `true`, expected a string"},
    {"optional integer", {{"n", 3}}, [](auto& a) { return optional_integer(a, "n"); }, "3"},
    {"negative integer", {{"n", -1}}, [](auto& a) { return optional_integer(a, "n"); },
     "error: invalid args `n` for command `delete_model`: invalid value: integer `-1`, expected a non-negative integer"},
    {"fractional integer", {{"n", 1.5}}, [](auto& a) { return optional_integer(a, "n"); },
     "error: invalid args `n` for command `delete_model`: invalid type: floating point `1.5`, expected a non-negative "
     "integer"},
    {"integer list", {{"d", {1, 2}}}, [](auto& a) { return optional_list(a, "d"); }, "1,2,"},
    {"integer list with a text inside", {{"d", {1, "x"}}}, [](auto& a) { return optional_list(a, "d"); },
     "error: invalid args `d` for command `delete_model`: invalid type: string \"x\", expected a non-negative "
     "integer"},
    {"integer list that is a map", {{"d", Json::object()}}, [](auto& a) { return optional_list(a, "d"); },
     "error: invalid args `d` for command `delete_model`: invalid type: map, expected a sequence"},
};

TEST(Args, ExtractsOrNamesTheFault) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Every row runs under the same command name, which is why delete_model appears in each
    // expected error whatever key is read.
    EXPECT_EQ(c.read(Args("delete_model", c.args)), c.expected);
  }
}

TEST(Args, OtherTypesAcceptTheirJson) {
  const Args args("ai_complete", {{"temperature", 0.7}, {"useGpu", false}, {"keepSegments", {{1, 2}}}});
  // The first star opens the Result and the second the optional inside it, so the key must be both
  // valid and present.
  EXPECT_DOUBLE_EQ(**args.optional_number("temperature"), 0.7);
  EXPECT_EQ(**args.optional_flag("useGpu"), false);
  EXPECT_EQ(*args.value("keepSegments"), Json({{1, 2}}));
  // Reading a key that holds a number as a flag must fail and not convert 0.7 to true.
  EXPECT_EQ(args.optional_flag("temperature").error(),
            "invalid args `temperature` for command `ai_complete`: invalid type: floating point `0.7`, expected a "
            "boolean");
}

// A bytes payload has no keys to look up, so the error names the key asked for and the payload
// kind, and does not claim that the key is missing.
TEST(Args, BytesPayloadNamesTheKey) {
  const Args args = Args::bytes_payload("encrypt_string");
  EXPECT_EQ(args.text("data").error(),
            "command encrypt_string expected a value for key data but the IPC call used a bytes payload");
}

}  // namespace
}  // namespace quillcut
