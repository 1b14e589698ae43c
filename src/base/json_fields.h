#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"

namespace quillcut {

// A value or field that is missing or of the wrong shape; the message is the reader's reason.
class FieldError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How the JSON reader names a value it did not expect: "integer `5`", "map", ...
std::string describe(const Json& value);

// The typed readers below throw FieldError with the reader's reason.
std::string as_text(const Json& value);
double as_number(const Json& value);
bool as_flag(const Json& value);
// A non-negative integer no larger than `max`.
std::uint64_t as_unsigned(const Json& value, std::uint64_t max = std::numeric_limits<std::uint64_t>::max());

template <typename Read>
auto as_list(const Json& value, Read read) {
  if (!value.is_array()) throw FieldError("invalid type: " + describe(value) + ", expected a sequence");
  std::vector<decltype(read(value))> items;
  items.reserve(value.size());
  for (const Json& item : value) items.push_back(read(item));
  return items;
}

// The member of a record, or nothing when it is missing or null (missing only, when `null_is_missing` is false).
const Json* member(const Json& record, std::string_view name, bool null_is_missing);
// The reader's reason, prefixed with the field it concerns.
[[noreturn]] void rethrow_for_field(std::string_view name, const FieldError& failure);

// A record's required field read with `read`; a missing or mistyped field names itself.
template <typename Read>
auto field(const Json& record, std::string_view name, Read read) {
  const Json* found = member(record, name, false);
  if (found == nullptr) throw FieldError("missing field `" + std::string(name) + "`");
  try {
    return read(*found);
  } catch (const FieldError& failure) {
    rethrow_for_field(name, failure);
  }
}

// An optional field: nothing when it is missing or null.
template <typename Read>
auto optional_field(const Json& record, std::string_view name, Read read) -> std::optional<decltype(read(record))> {
  const Json* found = member(record, name, true);
  if (found == nullptr) return std::nullopt;
  try {
    return read(*found);
  } catch (const FieldError& failure) {
    rethrow_for_field(name, failure);
  }
}

// Runs a reader, turning its FieldError into an error value.
template <typename Read>
auto read_json(const Json& value, Read read) -> Result<decltype(read(value))> {
  try {
    return read(value);
  } catch (const FieldError& failure) {
    return error(failure.what());
  }
}

// Compact JSON text of a value whose texts may hold bytes that are not UTF-8 (an error then).
Result<std::string> compact_json(const Json& value);

}  // namespace quillcut
