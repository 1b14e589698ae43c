#include "base/token_redaction.h"

#include <gtest/gtest.h>

#include "base/json.h"
#include "base/tests/temp_dir.h"

namespace quillcut {
namespace {

// The cases are shared with the service's own redaction, so both hide the same text.
TEST(TokenRedaction, HidesTheTokenOfEveryQueryAndNothingElse) {
  const Json cases = Json::parse(testing::slurp(QUILLCUT_TOKEN_CASES));
  ASSERT_FALSE(cases.empty());
  for (const auto& c : cases) {
    SCOPED_TRACE(c[0].get<std::string>());
    EXPECT_EQ(without_service_token(c[0].get<std::string>()), c[1].get<std::string>());
  }
}

}  // namespace
}  // namespace quillcut
