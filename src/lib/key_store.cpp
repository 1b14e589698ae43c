/*
 * Finds, creates and stores the application's protection key as 64 hexadecimal digits. Lookup asks
 * the Secret Service first and then the key file. A new key is made only when both lookups end
 * without a key and without an error that stops them. It goes to the Secret Service, or to the
 * file if that store fails. The same schema and attribute serve storing and lookup, so changing
 * either would hide existing entries.
 */
#include "lib/key_store.h"

#include <libsecret/secret.h>

#include <memory>
#include <string>

#include "lib/app_data.h"
#include "lib/identity.h"
#include "lib/text_file.h"

namespace quillcut {
namespace {

constexpr const char* kPurposeAttribute = "purpose";
constexpr const char* kPurpose = "protection-key";

const SecretSchema* key_schema() {
  // Static because libsecret receives a pointer to it; the attribute with the null name ends the
  // list.
  static const SecretSchema schema = {
      kIdentifier,
      SECRET_SCHEMA_NONE,
      {{kPurposeAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

// Writes the high half of a byte first, so 175 becomes "af"; from_hex relies on that order.
std::string to_hex(const ProtectionKey& key) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (unsigned char byte : key) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

std::optional<ProtectionKey> from_hex(std::string_view text) {
  // The length must match exactly, so even a trailing line break makes the text invalid.
  if (text.size() != 64) return std::nullopt;
  ProtectionKey key{};
  for (std::size_t i = 0; i < key.size(); ++i) {
    const int high = g_ascii_xdigit_value(text[2 * i]);
    const int low = g_ascii_xdigit_value(text[2 * i + 1]);
    // g_ascii_xdigit_value gives -1 for a character that is no hex digit. For "af" the halves are
    // 10 and 15, and 10 * 16 + 15 is 175.
    if (high < 0 || low < 0) return std::nullopt;
    key[i] = static_cast<unsigned char>(high * 16 + low);
  }
  return key;
}

// Takes ownership of the GError, so callers must not use or free it afterwards. The message is
// read before the error is freed.
Error secret_failure(GError* failure) {
  Error reason = error(failure != nullptr ? failure->message : "unknown failure");
  g_clear_error(&failure);
  return reason;
}

// The Secret Service's entry; the error says why no Secret Service answered.
Result<std::optional<std::string>> look_up_secret() {
  GError* failure = nullptr;
  gchar* secret = secret_password_lookup_sync(key_schema(), nullptr, &failure, kPurposeAttribute, kPurpose, nullptr);
  // Checked before the result, because a null secret alone means only that no entry exists.
  if (failure != nullptr) return secret_failure(failure);
  if (secret == nullptr) return std::optional<std::string>{};
  std::string text(secret);
  // The text is copied first; memory from libsecret has to go back through its own free function.
  secret_password_free(secret);
  return std::optional<std::string>(std::move(text));
}

Result<Done> store_secret(const ProtectionKey& key) {
  GError* failure = nullptr;
  const std::string hex = to_hex(key);
  // The final null ends the list of attribute names and values.
  const gboolean stored = secret_password_store_sync(key_schema(), SECRET_COLLECTION_DEFAULT, kIdentifier,
                                                     hex.c_str(), nullptr, &failure, kPurposeAttribute, kPurpose,
                                                     nullptr);
  if (!stored) return secret_failure(failure);
  return Done{};
}

Result<std::filesystem::path> key_file(const paths::Surroundings& from) {
  auto data_dir = app_data_dir(from);
  if (!data_dir) return error("No app data directory: " + data_dir.error());
  return data_dir.value() / kKeyFileName;
}

// A missing file is an empty result, while an unreadable or malformed one is an error, so
// obtain_protection_key does not put a new key in its place.
Result<std::optional<ProtectionKey>> read_key_file(const std::filesystem::path& file) {
  auto bytes = read_bytes_if_present(file);
  if (!bytes) return error("Failed to read the key file: " + bytes.error());
  if (!bytes.value()) return std::optional<ProtectionKey>{};
  auto key = from_hex(*bytes.value());
  if (!key) return error("the key file " + file.string() + " does not hold a key");
  return key;
}

Result<std::optional<ProtectionKey>> parse_secret(const std::string& secret) {
  auto key = from_hex(secret);
  // A malformed entry stops the lookup here; falling through to the file could lead to a new key
  // and leave data under the old one unreadable.
  if (!key) return error("the Secret Service entry does not hold a key");
  return key;
}

}  // namespace

Result<std::optional<ProtectionKey>> stored_protection_key(const paths::Surroundings& from) {
  auto secret = look_up_secret();
  // A lookup error and a missing entry are treated alike: both go on to the file.
  if (secret && secret.value()) return parse_secret(*secret.value());
  // Without an entry in the Secret Service, a key made while none answered may be in the file.
  auto file = key_file(from);
  if (!file) return std::move(file).take_error();
  return read_key_file(file.value());
}

Result<ProtectionKey> obtain_protection_key(const paths::Surroundings& from) {
  auto existing = stored_protection_key(from);
  if (!existing) return std::move(existing).take_error();
  // Passing this point means neither place gave a key and the file lookup did not fail.
  if (existing.value()) return *existing.value();

  auto key = new_protection_key();
  if (!key) return key;
  // A successful store ends the work, so the key file is written only after a failed one.
  if (store_secret(key.value())) return key;

  auto file = key_file(from);
  if (!file) return std::move(file).take_error();
  // The temporary file is created 0600 and renamed into place, so the key is never readable by others.
  auto written = write_file_atomically(file.value(), to_hex(key.value()), 0600);
  if (!written) return error("Failed to write the key file: " + written.error());
  return key;
}

}  // namespace quillcut
