/*
 * Seals short texts with AES-256-GCM and opens them again. `protect` lays out nonce, cipher text
 * and tag in one buffer and encodes it behind the marker; `unprotect` uses that marker to choose
 * between decryption and plain hex, then checks the result as UTF-8. `decrypt` must cut the buffer
 * exactly as `protect` lays it out, so a change to the sizes or the order makes stored texts
 * unreadable.
 */
#include "storage/key_protection.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

#include "base/base64.h"
#include "base/text_file.h"

namespace quillcut {
namespace {

// 12 bytes is the default nonce length of GCM in OpenSSL, so neither direction sets a length.
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;

using Cipher = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

unsigned char* bytes_of(std::string& text) { return reinterpret_cast<unsigned char*>(text.data()); }
const unsigned char* bytes_of(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

Result<std::string> decrypt(const ProtectionKey& key, std::string_view sealed) {
  // The least is 12 + 16 = 28 bytes, which is a sealed empty text. Without this check the
  // subtraction below would wrap around.
  if (sealed.size() < kNonceBytes + kTagBytes) return error("decrypt error: protected text too short");
  const std::string_view nonce = sealed.substr(0, kNonceBytes);
  const std::string_view cipher_text = sealed.substr(kNonceBytes, sealed.size() - kNonceBytes - kTagBytes);
  // A copy, because the OpenSSL control call takes a non-const pointer.
  std::string tag(sealed.substr(sealed.size() - kTagBytes));

  Cipher cipher(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  std::string plain(cipher_text.size(), '\0');
  int length = 0;
  int final_length = 0;
  // The order matters: the tag must be set before the final step, which compares it. Until that
  // step succeeds the contents of `plain` are unverified, so they are dropped on failure.
  const bool opened =
      cipher && EVP_DecryptInit_ex(cipher.get(), EVP_aes_256_gcm(), nullptr, key.data(), bytes_of(nonce)) == 1 &&
      EVP_DecryptUpdate(cipher.get(), bytes_of(plain), &length, bytes_of(cipher_text),
                        static_cast<int>(cipher_text.size())) == 1 &&
      EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) == 1 &&
      EVP_DecryptFinal_ex(cipher.get(), bytes_of(plain) + length, &final_length) == 1;
  if (!opened) return error("decrypt error: the protected text does not match the protection key");
  plain.resize(static_cast<std::size_t>(length + final_length));
  return plain;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Two digits make one byte: "4a" gives 4 * 16 + 10 = 74, the letter J. Either letter case is
// accepted, and empty text gives empty bytes.
Result<std::string> from_hex(std::string_view text) {
  if (text.size() % 2 != 0) return error("decrypt error: odd number of hexadecimal digits");
  std::string bytes;
  bytes.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = hex_digit(text[i]);
    const int low = hex_digit(text[i + 1]);
    if (high < 0 || low < 0) {
      return error("decrypt error: invalid hexadecimal digit at position " + std::to_string(high < 0 ? i : i + 1));
    }
    bytes += static_cast<char>(high * 16 + low);
  }
  return bytes;
}

}  // namespace

Result<ProtectionKey> new_protection_key() {
  ProtectionKey key{};
  if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) return error("the random source failed");
  return key;
}

Result<std::string> protect(const ProtectionKey& key, std::string_view text) {
  // Sized once for all three parts. A 3-byte text takes 12 + 3 + 16 = 31 bytes: nonce at 0, cipher
  // text at 12, tag at 15.
  std::string sealed(kNonceBytes + text.size() + kTagBytes, '\0');
  unsigned char* nonce = bytes_of(sealed);
  // Each call needs its own nonce; repeating one under the same key breaks GCM's secrecy and its
  // tag.
  if (RAND_bytes(nonce, kNonceBytes) != 1) return error("the random source failed");

  Cipher cipher(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  int length = 0;
  int final_length = 0;
  // The tag exists only after the final step, so it is fetched last.
  const bool sealed_ok =
      cipher && EVP_EncryptInit_ex(cipher.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) == 1 &&
      EVP_EncryptUpdate(cipher.get(), nonce + kNonceBytes, &length, bytes_of(text), static_cast<int>(text.size())) ==
          1 &&
      EVP_EncryptFinal_ex(cipher.get(), nonce + kNonceBytes + length, &final_length) == 1 &&
      EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, nonce + kNonceBytes + text.size()) == 1;
  if (!sealed_ok) return error("the cipher failed");
  return std::string(kProtectedMarker) + base64_encode(sealed);
}

Result<std::string> unprotect(std::string_view text, const std::function<Result<std::vector<ProtectionKey>>()>& keys) {
  Result<std::string> bytes = std::string();
  if (text.starts_with(kProtectedMarker)) {
    // Decoded before the keys are asked for, so malformed text fails without a key lookup.
    const auto sealed = base64_decode(text.substr(kProtectedMarker.size()));
    if (!sealed) return error("decrypt error: the protected text is not valid Base64");
    auto found = keys();
    if (!found) return error("decrypt error: " + found.error());
    if (found->empty()) return error("decrypt error: there is no protection key");
    // A wrong key shows as a tag mismatch, so the next one is tried. If none fits, the last key's
    // error is returned.
    for (const ProtectionKey& key : found.value()) {
      bytes = decrypt(key, *sealed);
      if (bytes) break;
    }
  } else {
    bytes = from_hex(text);
  }
  if (!bytes) return bytes;
  if (const auto bad = invalid_utf8_at(bytes.value())) {
    return error("utf8 error: invalid utf-8 sequence at byte " + std::to_string(*bad));
  }
  return bytes;
}

}  // namespace quillcut
