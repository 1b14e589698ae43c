/*
 * Checks that protected text comes back unchanged with the right key and that anything else ends
 * in a described error. Two stored forms are covered: the "v1:" form, Base64 over encrypted bytes,
 * and plain hexadecimal, which is read without a key. The tests go through one helper that turns
 * success and failure alike into a string, so tables can compare both.
 */
#include "storage/key_protection.h"

#include <gtest/gtest.h>

#include "base/base64.h"

namespace quillcut {
namespace {

const ProtectionKey kKey = [] {
  ProtectionKey key{};
  for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<unsigned char>(i * 7);
  return key;
}();

// The keys are handed over through a callback, as unprotect expects; an empty list stands for a
// machine with no key stored.
std::string unprotected(std::string_view text, std::vector<ProtectionKey> keys = {kKey}) {
  auto plain = unprotect(text, [&] { return Result<std::vector<ProtectionKey>>(keys); });
  return plain ? plain.value() : "error: " + plain.error();
}

TEST(KeyProtection, ProtectsWithAFreshNonceEachTime) {
  const std::string text = "sk-\xC3\xA9t\xC3\xA9 key";
  const auto first = protect(kKey, text);
  const auto second = protect(kKey, text);
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(first->starts_with("v1:"));
  EXPECT_NE(first.value(), second.value());
  EXPECT_EQ(unprotected(first.value()), text);
  EXPECT_EQ(unprotected(second.value()), text);
  // The sealed form adds 28 bytes to the text: these 12 bytes of UTF-8 become 40 before Base64.
  EXPECT_EQ(base64_decode(first->substr(3))->size(), 12 + text.size() + 16);
  EXPECT_EQ(unprotected(protect(kKey, "").value()), "");
}

TEST(KeyProtection, RefusesWhatWasNotProtectedWithTheKey) {
  const std::string sealed = protect(kKey, "secret").value();
  std::string tampered = sealed;
  // Picks a letter that differs from the present last character, so the text really changes.
  tampered.back() = tampered.back() == 'A' ? 'B' : 'A';
  std::string flipped = base64_decode(sealed.substr(3)).value();
  // Index 14 lies past the first 12 bytes and within the six that "secret" takes up, so the cipher
  // text itself is hit.
  flipped[14] ^= 1;
  ProtectionKey other = kKey;
  other[0] ^= 1;

  // The 27-byte case is one short of the 28 bytes that even an empty text needs.
  const struct {
    const char* name;
    std::string answer;
    std::string expected;
  } cases[] = {
      {"last character changed", unprotected(tampered), "error: decrypt error: "},
      {"a cipher text byte flipped", unprotected("v1:" + base64_encode(flipped)), "error: decrypt error: "},
      {"another key", unprotected(sealed, {other}), "error: decrypt error: "},
      {"no key stored", unprotected(sealed, {}), "error: decrypt error: there is no protection key"},
      {"the right key among others", unprotected(sealed, {other, kKey}), "secret"},
      {"too short", unprotected("v1:" + base64_encode(std::string(27, 'x'))),
       "error: decrypt error: protected text too short"},
      {"not Base64", unprotected("v1:@@@@"), "error: decrypt error: the protected text is not valid Base64"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Compares only as much as the expected text holds, so a bare "error: decrypt error: " accepts
    // whatever reason follows.
    EXPECT_EQ(c.answer.substr(0, c.expected.size()), c.expected);
  }
}

TEST(KeyProtection, ReadsThePlainHexForm) {
  // In "61 062" the length is even, so it is the blank at index 2 that is refused; "616" fails on
  // its length. The last case gives its size of 3 because a plain literal would end at the zero
  // byte.
  const struct {
    const char* text;
    std::string expected;
  } cases[] = {
      {"616263", "abc"},
      {"6A6B", "jk"},
      {"", ""},
      {"61 062", "error: decrypt error: invalid hexadecimal digit at position 2"},
      {"616", "error: decrypt error: odd number of hexadecimal digits"},
      {"ff", "error: utf8 error: invalid utf-8 sequence at byte 0"},
      {"610062", std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(unprotected(c.text, {}), c.expected);
  }
}

}  // namespace
}  // namespace quillcut
