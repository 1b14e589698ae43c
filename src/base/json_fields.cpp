/*
 * Converts JSON values to C++ types, or throws a FieldError saying what was found and what was
 * expected. The typed readers check the JSON type before they convert, so a mismatch gets this
 * wording instead of the library's exception. The field templates in the header find a value
 * through member, run a reader on it and pass failures to rethrow_for_field; read_json ends the
 * chain by making the throw an error value.
 */
#include "base/json_fields.h"

namespace quillcut {
namespace {

[[noreturn]] void unexpected(const Json& value, std::string_view expected) {
  throw FieldError("invalid type: " + describe(value) + ", expected " + std::string(expected));
}

}  // namespace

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
      // Plain dump() throws on invalid UTF-8, and callers expect a FieldError, so bad bytes are
      // replaced here.
      return "string " + value.dump(-1, ' ', false, Json::error_handler_t::replace);
    case Json::value_t::array:
      return "sequence";
    default:
      return "map";
  }
}

std::string as_text(const Json& value) {
  if (!value.is_string()) unexpected(value, "a string");
  return value.get<std::string>();
}

double as_number(const Json& value) {
  if (!value.is_number()) unexpected(value, "a number");
  return value.get<double>();
}

bool as_flag(const Json& value) {
  if (!value.is_boolean()) unexpected(value, "a boolean");
  return value.get<bool>();
}

std::uint64_t as_unsigned(const Json& value, std::uint64_t max) {
  const std::string expected =
      max == std::numeric_limits<std::uint64_t>::max() ? "a non-negative integer" : "an integer from 0 to " + std::to_string(max);
  std::uint64_t number = 0;
  // This test comes first because is_number_integer is also true for unsigned values, and reading
  // 2^63 as int64 would make it negative.
  if (value.is_number_unsigned()) {
    number = value.get<std::uint64_t>();
  } else if (value.is_number_integer()) {
    // A signed value such as -1 must stop here; the cast below would wrap it to
    // 18446744073709551615.
    if (value.get<std::int64_t>() < 0) throw FieldError("invalid value: " + describe(value) + ", expected " + expected);
    number = static_cast<std::uint64_t>(value.get<std::int64_t>());
  } else {
    unexpected(value, expected);
  }
  if (number > max) throw FieldError("invalid value: " + describe(value) + ", expected " + expected);
  return number;
}

const Json* member(const Json& record, std::string_view name, bool null_is_missing) {
  if (!record.is_object()) unexpected(record, "a map");
  const auto found = record.find(name);
  if (found == record.end() || (null_is_missing && found->is_null())) return nullptr;
  // Points into `record`, so it is valid only while the record lives unchanged.
  return &*found;
}

void rethrow_for_field(std::string_view name, const FieldError& failure) {
  // Nested records stack prefixes from the outside in: field `a`: field `b`: reason.
  throw FieldError("field `" + std::string(name) + "`: " + failure.what());
}

Result<std::string> compact_json(const Json& value) {
  try {
    return value.dump();
  } catch (const Json::exception& failure) {
    return error(failure.what());
  }
}

}  // namespace quillcut
