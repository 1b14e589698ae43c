#pragma once

#include <optional>

#include "lib/key_protection.h"
#include "lib/result.h"
#include "paths/paths.h"

namespace quillcut {

// The protection key lives in the desktop's Secret Service, in an entry named for the
// application; where no Secret Service answers, in a key file in the application data
// directory that only the user may read or write.
Result<std::optional<ProtectionKey>> stored_protection_key(const paths::Surroundings& from);

// The stored key, or a new one, stored first.
Result<ProtectionKey> obtain_protection_key(const paths::Surroundings& from);

// The fallback key file's name in the application data directory.
inline constexpr const char* kKeyFileName = "protection.key";

}  // namespace quillcut
