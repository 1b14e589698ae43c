/*
 * Checks base64 decoding against accepted and refused texts, and that encoding the accepted bytes
 * restores the text.
 */
#include "base/base64.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quillcut {
namespace {

// `YR==` is refused although its length fits: R leaves non-zero bits after the one byte, where
// `YQ==` leaves zeros.
TEST(Base64, DecodesOnlyStandardPaddedText) {
  const struct {
    const char* text;
    std::optional<std::string> bytes;
  } cases[] = {
      {"", ""},           {"YQ==", "a"},          {"YWI=", "ab"},         {"YWJj", "abc"},
      {"YQ", std::nullopt}, {"YR==", std::nullopt}, {"Y===", std::nullopt}, {"YW=j", std::nullopt},
      {"YWJj\n", std::nullopt}, {"-_==", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(base64_decode(c.text), c.bytes);
    if (c.bytes) {
      EXPECT_EQ(base64_encode(*c.bytes), c.text);
    }
  }
}

}  // namespace
}  // namespace quillcut
