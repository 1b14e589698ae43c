#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace quillcut {

// The AES-256 key that protects secrets such as API keys.
using ProtectionKey = std::array<unsigned char, 32>;

// Marks a protected text; the colon is no hexadecimal digit, so the old plain hex form stays distinguishable.
inline constexpr std::string_view kProtectedMarker = "v1:";

// The marker and Base64 of a fresh 12-byte nonce, the AES-256-GCM cipher text of the
// text's UTF-8 bytes and the 16-byte tag.
Result<std::string> protect(const ProtectionKey& key, std::string_view text);

// The plain text of a protected text, or of the plain hex form ("616263" is "abc"). The keys
// are asked for only when the text is protected; each is tried in turn, and there may be none.
// Errors start with "decrypt error: " or "utf8 error: ".
Result<std::string> unprotect(std::string_view text, const std::function<Result<std::vector<ProtectionKey>>()>& keys);

// 32 bytes from the system's secure random source.
Result<ProtectionKey> new_protection_key();

}  // namespace quillcut
