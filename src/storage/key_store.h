#pragma once

#include <optional>
#include <vector>

#include "base/result.h"
#include "paths/paths.h"
#include "storage/key_protection.h"

namespace quillcut {

// The protection key lives in the desktop's Secret Service, in an entry named for the
// application; where no Secret Service answers, in a key file in the application data
// directory that only the user may read or write.
//
// Every key the program knows, the Secret Service's first: a text protected while the Secret
// Service did not answer was protected with the file's key and must stay readable when it is
// back. Empty when there is none; an error when the Secret Service that is known to hold the
// key does not answer and no other key is known.
Result<std::vector<ProtectionKey>> stored_protection_keys(const paths::Surroundings& from);

// The key to protect with: the Secret Service's, else the file's, else a new one, stored first.
// Never a new key while the Secret Service known to hold one does not answer.
Result<ProtectionKey> obtain_protection_key(const paths::Surroundings& from);

// The fallback key file's name in the application data directory.
inline constexpr const char* kKeyFileName = "protection.key";
// Present in the application data directory once the key has been kept in the Secret Service.
inline constexpr const char* kKeyInSecretServiceNote = "protection-key-in-secret-service";

}  // namespace quillcut
