#include "storage/key_store.h"

#include <libsecret/secret.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <system_error>

#include "base/identity.h"
#include "base/text_file.h"
#include "storage/app_data.h"

namespace quillcut {
namespace {

constexpr const char* kPurposeAttribute = "purpose";
constexpr const char* kPurpose = "protection-key";

const SecretSchema* key_schema() {
  static const SecretSchema schema = {
      kIdentifier,
      SECRET_SCHEMA_NONE,
      {{kPurposeAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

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
  if (text.size() != 64) return std::nullopt;
  ProtectionKey key{};
  for (std::size_t i = 0; i < key.size(); ++i) {
    const int high = g_ascii_xdigit_value(text[2 * i]);
    const int low = g_ascii_xdigit_value(text[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    key[i] = static_cast<unsigned char>(high * 16 + low);
  }
  return key;
}

Error secret_failure(GError* failure) {
  Error reason = error(failure != nullptr ? failure->message : "unknown failure");
  g_clear_error(&failure);
  return reason;
}

// The Secret Service's entry; the error says why no Secret Service answered.
Result<std::optional<std::string>> look_up_secret() {
  GError* failure = nullptr;
  gchar* secret = secret_password_lookup_sync(key_schema(), nullptr, &failure, kPurposeAttribute, kPurpose, nullptr);
  if (failure != nullptr) return secret_failure(failure);
  if (secret == nullptr) return std::optional<std::string>{};
  std::string text(secret);
  secret_password_free(secret);
  return std::optional<std::string>(std::move(text));
}

Result<Done> store_secret(const ProtectionKey& key) {
  GError* failure = nullptr;
  const std::string hex = to_hex(key);
  const gboolean stored = secret_password_store_sync(key_schema(), SECRET_COLLECTION_DEFAULT, kIdentifier,
                                                     hex.c_str(), nullptr, &failure, kPurposeAttribute, kPurpose,
                                                     nullptr);
  if (!stored) return secret_failure(failure);
  return Done{};
}

Result<std::filesystem::path> data_file(const paths::Surroundings& from, const char* name) {
  auto data_dir = app_data_dir(from);
  if (!data_dir) return error("No app data directory: " + data_dir.error());
  return data_dir.value() / name;
}

Result<std::filesystem::path> key_file(const paths::Surroundings& from) { return data_file(from, kKeyFileName); }

// A key file others may read is made private before it is used.
void make_private(const std::filesystem::path& file) {
  struct stat status {};
  if (stat(file.c_str(), &status) == 0 && (status.st_mode & 077) != 0) chmod(file.c_str(), 0600);
}

Result<std::optional<ProtectionKey>> read_key_file(const std::filesystem::path& file) {
  make_private(file);
  auto bytes = read_bytes_if_present(file);
  if (!bytes) return error("Failed to read the key file: " + bytes.error());
  if (!bytes.value()) return std::optional<ProtectionKey>{};
  auto key = from_hex(*bytes.value());
  if (!key) return error("the key file " + file.string() + " does not hold a key");
  return key;
}

Result<std::optional<ProtectionKey>> parse_secret(const std::string& secret) {
  auto key = from_hex(secret);
  if (!key) return error("the Secret Service entry does not hold a key");
  return key;
}

// Notes that the key lives in the Secret Service, so that a Secret Service that does not answer
// for a while never leads to a second key that the texts protected meanwhile would need.
void note_key_in_secret_service(const paths::Surroundings& from) {
  auto note = data_file(from, kKeyInSecretServiceNote);
  std::error_code ignored;
  if (!note || std::filesystem::exists(note.value(), ignored)) return;
  // A note that cannot be written only loses that guard; the key itself is stored.
  [[maybe_unused]] const auto noted = write_file_atomically(note.value(), "", 0600);
}

bool key_noted_in_secret_service(const paths::Surroundings& from) {
  auto note = data_file(from, kKeyInSecretServiceNote);
  std::error_code ignored;
  return note && std::filesystem::exists(note.value(), ignored);
}

// The Secret Service's key and the key file's, each when there is one; the error of the
// Secret Service is kept to say why it gave none.
struct KnownKeys {
  Result<std::optional<ProtectionKey>> secret_service;
  Result<std::optional<ProtectionKey>> file;
};

KnownKeys known_keys(const paths::Surroundings& from) {
  auto secret = look_up_secret();
  Result<std::optional<ProtectionKey>> from_secret = std::optional<ProtectionKey>{};
  if (!secret) {
    from_secret = std::move(secret).take_error();
  } else if (secret.value()) {
    from_secret = parse_secret(*secret.value());
    if (from_secret && from_secret.value()) note_key_in_secret_service(from);
  }
  auto file = key_file(from);
  Result<std::optional<ProtectionKey>> from_file =
      file ? read_key_file(file.value()) : Result<std::optional<ProtectionKey>>(std::move(file).take_error());
  return {std::move(from_secret), std::move(from_file)};
}

}  // namespace

Result<std::vector<ProtectionKey>> stored_protection_keys(const paths::Surroundings& from) {
  auto known = known_keys(from);
  std::vector<ProtectionKey> keys;
  for (const auto* found : {&known.secret_service, &known.file}) {
    if (*found && found->value()) keys.push_back(*found->value());
  }
  if (keys.empty() && !known.file) return error(known.file.error());
  if (keys.empty() && !known.secret_service && key_noted_in_secret_service(from)) {
    return error("the Secret Service that holds the protection key does not answer: " + known.secret_service.error());
  }
  return keys;
}

Result<ProtectionKey> obtain_protection_key(const paths::Surroundings& from) {
  auto known = known_keys(from);
  if (known.secret_service && known.secret_service.value()) return *known.secret_service.value();
  if (!known.file) return std::move(known.file).take_error();
  if (known.file.value()) return *known.file.value();
  if (!known.secret_service && key_noted_in_secret_service(from)) {
    // Making a new key here would leave every text protected so far unreadable once it answers again.
    return error("the Secret Service that holds the protection key does not answer: " + known.secret_service.error());
  }

  auto key = new_protection_key();
  if (!key) return key;
  if (store_secret(key.value())) {
    note_key_in_secret_service(from);
    return key;
  }

  auto file = key_file(from);
  if (!file) return std::move(file).take_error();
  // The temporary file is created 0600 and renamed into place, so the key is never readable by others.
  auto written = write_file_atomically(file.value(), to_hex(key.value()), 0600);
  if (!written) return error("Failed to write the key file: " + written.error());
  return key;
}

}  // namespace quillcut
