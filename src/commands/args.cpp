/*
 * Looks up one key of a command's arguments and converts its JSON to a typed value, returning an
 * error text when that fails. The public readers pick a converter and hand it to required or
 * optional; both go through find, required by way of value. There a raw-bytes call is refused and
 * an absent key is told apart from a present one. A converter's error is then wrapped by invalid,
 * which names the key and the command.
 */
#include "commands/args.h"

#include <limits>
#include <utility>

#include "base/json_fields.h"

namespace quillcut {
namespace {

std::uint64_t read_unsigned(const Json& value) { return as_unsigned(value); }

// The limit is there for the narrowing cast: unbounded, 4294967296 would wrap to 0.
std::uint32_t read_u32(const Json& value) {
  return static_cast<std::uint32_t>(as_unsigned(value, std::numeric_limits<std::uint32_t>::max()));
}

std::vector<std::uint64_t> read_integer_list(const Json& list) { return as_list(list, read_unsigned); }

std::vector<std::string> read_text_list(const Json& list) { return as_list(list, as_text); }

TranscriptionResult read_speaker_transcription(const Json& value) { return read_transcription(value, Speakers::Kept); }

}  // namespace

Args::Args(std::string command, Json object) : Args(std::move(command), std::move(object), false) {}

Args::Args(std::string command, Json object, bool bytes)
    : command_(std::move(command)), object_(std::move(object)), bytes_(bytes) {}

Args Args::bytes_payload(std::string command) { return Args(std::move(command), Json::object(), true); }

Error Args::invalid(std::string_view key, std::string_view reason) const {
  return error("invalid args `" + std::string(key) + "` for command `" + command_ + "`: " + std::string(reason));
}

// Three outcomes: an error for a bytes call, a null pointer for no value, or a pointer into
// object_, valid only as long as this Args is. The bytes check comes first because bytes_payload
// stores an empty object, in which optional keys would otherwise pass as merely absent.
Result<const Json*> Args::find(std::string_view key, bool null_is_absent) const {
  if (bytes_) {
    return error("command " + command_ + " expected a value for key " + std::string(key) +
                 " but the IPC call used a bytes payload");
  }
  const Json* found = nullptr;
  if (object_.is_object()) {
    const auto it = object_.find(key);
    if (it != object_.end()) found = &*it;
  }
  if (found != nullptr && null_is_absent && found->is_null()) found = nullptr;
  return found;
}

// Passes false, so a key holding null counts as present and null is returned; only an absent key
// is missing. The result is a copy and may outlive this Args.
Result<Json> Args::value(std::string_view key) const {
  auto found = find(key, false);
  if (!found) return std::move(found).take_error();
  if (found.value() == nullptr) return error("command " + command_ + " missing required key " + std::string(key));
  return *found.value();
}

// Null is not absence here: {"path": null} reaches `read`, which decides whether to accept it.
template <typename T>
Result<T> Args::required(std::string_view key, T (*read)(const Json&)) const {
  auto found = value(key);
  if (!found) return std::move(found).take_error();
  auto read_value = read_json(found.value(), read);
  if (!read_value) return invalid(key, read_value.error());
  return read_value;
}

template <typename T>
Result<std::optional<T>> Args::optional(std::string_view key, T (*read)(const Json&)) const {
  auto found = find(key, true);
  if (!found) return std::move(found).take_error();
  // Success without a value: for key "path", both {} and {"path": null} end here and `read` is not
  // called.
  if (found.value() == nullptr) return std::optional<T>{};
  auto read_value = read_json(*found.value(), read);
  if (!read_value) return invalid(key, read_value.error());
  return std::optional<T>{std::move(read_value).value()};
}

Result<std::string> Args::text(std::string_view key) const { return required(key, as_text); }

Result<std::optional<std::string>> Args::optional_text(std::string_view key) const { return optional(key, as_text); }

Result<std::optional<double>> Args::optional_number(std::string_view key) const { return optional(key, as_number); }

Result<std::optional<std::uint64_t>> Args::optional_integer(std::string_view key) const {
  return optional(key, read_unsigned);
}

Result<std::optional<std::uint32_t>> Args::optional_u32(std::string_view key) const { return optional(key, read_u32); }

Result<std::optional<bool>> Args::optional_flag(std::string_view key) const { return optional(key, as_flag); }

Result<std::vector<Word>> Args::words(std::string_view key) const { return required(key, read_words); }

Result<TranscriptionResult> Args::transcription(std::string_view key) const {
  return required(key, read_speaker_transcription);
}

Result<std::optional<CaptionStyle>> Args::optional_caption_style(std::string_view key) const {
  return optional(key, read_caption_style);
}

Result<std::optional<std::vector<std::uint64_t>>> Args::optional_integer_list(std::string_view key) const {
  return optional(key, read_integer_list);
}

Result<std::optional<std::vector<std::string>>> Args::optional_text_list(std::string_view key) const {
  return optional(key, read_text_list);
}

}  // namespace quillcut
