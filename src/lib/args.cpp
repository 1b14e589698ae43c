/*
 * Reads typed values out of a command's JSON arguments and words the errors for those that are
 * missing or malformed. The public readers go through find, which separates a wrong payload kind,
 * an absent key and a present value. A small read function then converts the value or gives a
 * reason, and invalid wraps that reason with the key and command name. Required readers treat
 * absence as an error, and optional ones return an empty optional.
 */
#include "lib/args.h"

#include <utility>

namespace quillcut {
namespace {

// How the JSON reader names a value it did not expect.
std::string describe(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "boolean `" + value.dump() + "`";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "integer `" + value.dump() + "`";
    case Json::value_t::number_float:
      return "floating point `" + value.dump() + "`";
    case Json::value_t::string:
      // Dumping a string already adds quotes and escapes, so no backticks are put around it.
      return "string " + value.dump();
    case Json::value_t::array:
      return "sequence";
    default:
      return "map";
  }
}

std::string invalid_type(const Json& value, std::string_view expected) {
  return "invalid type: " + describe(value) + ", expected " + std::string(expected);
}

// A non-negative integer, or the reader's reason why the value is not one.
Result<std::uint64_t> unsigned_integer(const Json& value) {
  // Must come before the signed check, which also accepts unsigned values: one above the signed
  // 64-bit maximum would otherwise be misread.
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  if (value.is_number_integer()) {
    // A Json built from a C++ int is stored as signed even when it is not negative, so 4 can
    // arrive here and is still accepted.
    if (value.get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(value.get<std::int64_t>());
    return error("invalid value: " + describe(value) + ", expected a non-negative integer");
  }
  return error(invalid_type(value, "a non-negative integer"));
}

Result<std::string> read_string(const Json& value) {
  if (!value.is_string()) return error(invalid_type(value, "a string"));
  return value.get<std::string>();
}

// Integers count as numbers, so 1 is read as 1.0.
Result<double> read_number(const Json& value) {
  if (!value.is_number()) return error(invalid_type(value, "a number"));
  return value.get<double>();
}

Result<bool> read_flag(const Json& value) {
  if (!value.is_boolean()) return error(invalid_type(value, "a boolean"));
  return value.get<bool>();
}

// One bad item refuses the whole list: [0,3] is read, while [0,-1] ends with the reason for -1.
Result<std::vector<std::uint64_t>> read_integer_list(const Json& list) {
  if (!list.is_array()) return error(invalid_type(list, "a sequence"));
  std::vector<std::uint64_t> numbers;
  numbers.reserve(list.size());
  for (const Json& item : list) {
    auto number = unsigned_integer(item);
    if (!number) return std::move(number).take_error();
    numbers.push_back(number.value());
  }
  return numbers;
}

}  // namespace

Args::Args(std::string command, Json object) : Args(std::move(command), std::move(object), false) {}

Args::Args(std::string command, Json object, bool bytes)
    : command_(std::move(command)), object_(std::move(object)), bytes_(bytes) {}

// The object stays empty; the flag makes any lookup fail with a message about the payload, not
// about a missing key.
Args Args::bytes_payload(std::string command) { return Args(std::move(command), Json::object(), true); }

Error Args::invalid(std::string_view key, std::string_view reason) const {
  return error("invalid args `" + std::string(key) + "` for command `" + command_ + "`: " + std::string(reason));
}

// Success with a null pointer means the key is absent. Otherwise the pointer refers into object_,
// so it must not outlive this Args.
Result<const Json*> Args::find(std::string_view key, bool null_is_absent) const {
  if (bytes_) {
    return error("command " + command_ + " expected a value for key " + std::string(key) +
                 " but the IPC call used a bytes payload");
  }
  const Json* found = nullptr;
  // A payload that is not an object behaves as if it had no keys.
  if (object_.is_object()) {
    const auto it = object_.find(key);
    if (it != object_.end()) found = &*it;
  }
  if (found != nullptr && null_is_absent && found->is_null()) found = nullptr;
  return found;
}

// An explicit null counts as a value here and is returned as such, which is how keepSegments can
// reach a script as null.
Result<Json> Args::value(std::string_view key) const {
  auto found = find(key, false);
  if (!found) return std::move(found).take_error();
  if (found.value() == nullptr) return error("command " + command_ + " missing required key " + std::string(key));
  return *found.value();
}

Result<std::string> Args::text(std::string_view key) const {
  auto found = value(key);
  if (!found) return std::move(found).take_error();
  // A null passes value and is refused here: "invalid type: null, expected a string".
  auto text = read_string(found.value());
  if (!text) return invalid(key, text.error());
  return text;
}

// Shared by the optional readers. The read function sees only values that are present and not
// null, so it needs no case for absence.
template <typename T>
Result<std::optional<T>> Args::optional(std::string_view key, Result<T> (*read)(const Json&)) const {
  auto found = find(key, true);
  if (!found) return std::move(found).take_error();
  if (found.value() == nullptr) return std::optional<T>{};
  auto value = read(*found.value());
  if (!value) return invalid(key, value.error());
  return std::optional<T>{std::move(value).value()};
}

Result<std::optional<std::string>> Args::optional_text(std::string_view key) const {
  return optional(key, read_string);
}

Result<std::optional<double>> Args::optional_number(std::string_view key) const { return optional(key, read_number); }

Result<std::optional<std::uint64_t>> Args::optional_integer(std::string_view key) const {
  return optional(key, unsigned_integer);
}

Result<std::optional<bool>> Args::optional_flag(std::string_view key) const { return optional(key, read_flag); }

Result<std::optional<std::vector<std::uint64_t>>> Args::optional_integer_list(std::string_view key) const {
  return optional(key, read_integer_list);
}

}  // namespace quillcut
