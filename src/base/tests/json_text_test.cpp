/*
 * Checks the nesting count on its own, then that parse_json applies the limit and still reports
 * malformed text.
 */
#include "base/json_text.h"

#include <gtest/gtest.h>

#include <string>

namespace quillcut {
namespace {

// In the `"\\"` element the second backslash is itself escaped, so the next quote closes the
// string.
TEST(JsonNesting, CountsOnlyTheBracketsOutsideTexts) {
  const struct {
    std::string text;
    std::size_t depth;
  } cases[] = {
      {"3", 0},
      {"[]", 1},
      {R"({"a": [[1], {"b": []}]})", 4},
      {R"(["[[[[", "\"[[", "\\"])", 1},
      {R"("{{{")", 0},
      {"]]]][", 1},
      {std::string(50000, '[') + std::string(50000, ']'), 50000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    EXPECT_EQ(json_nesting(c.text), c.depth);
  }
}

TEST(ParseJson, RefusesWhatNestsTooDeepBeforeParsingIt) {
  // Exactly 64 levels must pass, because only a count above the limit is refused.
  const std::string allowed = std::string(kMaxJsonNesting, '[') + std::string(kMaxJsonNesting, ']');
  EXPECT_TRUE(parse_json(allowed));
  const std::string deep = std::string(50000, '[') + std::string(50000, ']');
  EXPECT_EQ(parse_json(deep).error(), "the value is nested deeper than 64 levels");
  EXPECT_FALSE(parse_json("[1,"));
}

}  // namespace
}  // namespace quillcut
