/*
 * Makes the closures that turn one call argument each into text for a script. A factory binds a
 * key, and any fallback, into an `Argument`; running that reads the key through a member function
 * of `Args`, writes the value as text and appends it to the `ScriptCall`. The order in which the
 * closures run is therefore the order of the script's arguments. `form` carries this path for all
 * of them except `secret`, which fills the environment instead.
 */
#include "commands/script_arguments.h"

#include <charconv>
#include <utility>

#include "base/json_fields.h"
#include "processing/script_records.h"

namespace quillcut::script_arguments {
namespace {

// An argument form from a reader of the key and the text it makes of what was read.
template <typename Read, typename Write>
Argument form(std::string key, Read read, Write write) {
  // `read` is a pointer to a member function of `Args`, so one body serves every argument type.
  // The text is appended only after both reading and writing succeed; a refused argument leaves
  // `call` as it was.
  return [key = std::move(key), read, write](const Args& args, ScriptCall& call) -> Result<Done> {
    auto value = (args.*read)(key);
    if (!value) return std::move(value).take_error();
    Result<std::string> written = write(value.value());
    if (!written) return std::move(written).take_error();
    call.arguments.push_back(std::move(written).value());
    return Done{};
  };
}

// A record's compact JSON; `what` names it in the error.
Result<std::string> compact(const Json& record, const char* what) {
  // `what` completes the message, as in "Failed to serialize words: ...".
  auto written = compact_json(record);
  if (!written) return error(std::string("Failed to serialize ") + what + ": " + written.error());
  return written;
}

// Lifts a writer of `T` to one of an optional `T`: with `u32_or_null`, 3 becomes `3` and a missing
// value becomes `null`. `T` has to be named by the caller, since it cannot be deduced from the
// writer.
template <typename T, typename Write>
auto or_null(Write write) {
  return [write](const std::optional<T>& value) -> Result<std::string> {
    if (!value) return std::string("null");
    return write(*value);
  };
}

}  // namespace

Argument text(std::string key) {
  return form(std::move(key), &Args::text, [](const std::string& value) { return Result<std::string>(value); });
}

// Only a missing value takes the fallback; an empty text that was read stays empty.
Argument text_or(std::string key, std::string fallback) {
  return form(std::move(key), &Args::optional_text, [fallback = std::move(fallback)](const auto& value) {
    return Result<std::string>(value.value_or(fallback));
  });
}

// A given text "null" and a missing one reach the script as the same argument.
Argument text_or_null(std::string key) { return text_or(std::move(key), "null"); }

Argument json(std::string key) {
  return form(std::move(key), &Args::value, [](const Json& value) { return Result<std::string>(value.dump()); });
}

Argument words(std::string key) {
  return form(std::move(key), &Args::words, [](const std::vector<Word>& value) { return compact(to_json(value), "words"); });
}

Argument transcription(std::string key) {
  return form(std::move(key), &Args::transcription,
              [](const TranscriptionResult& value) { return compact(to_json(value), "transcription"); });
}

Argument caption_style_or_null(std::string key) {
  return form(std::move(key), &Args::optional_caption_style,
              or_null<CaptionStyle>([](const CaptionStyle& value) { return compact(to_json(value), "style"); }));
}

// An empty list is written as a list, so the script can tell it from a missing one, which is
// `null`.
Argument integer_list_or_null(std::string key) {
  return form(std::move(key), &Args::optional_integer_list,
              or_null<std::vector<std::uint64_t>>(
                  [](const std::vector<std::uint64_t>& value) { return compact(Json(value), "deleted indices"); }));
}

Argument text_list_or_empty(std::string key) {
  return form(std::move(key), &Args::optional_text_list, [](const std::optional<std::vector<std::string>>& value) {
    return compact(Json(value.value_or(std::vector<std::string>{})), "text list");
  });
}

Argument integer_or(std::string key, std::uint64_t fallback) {
  return form(std::move(key), &Args::optional_integer,
              [fallback](const auto& value) { return Result<std::string>(std::to_string(value.value_or(fallback))); });
}

Argument u32_or_null(std::string key) {
  return form(std::move(key), &Args::optional_u32, or_null<std::uint32_t>([](std::uint32_t value) {
                return Result<std::string>(std::to_string(value));
              }));
}

Argument flag_or(std::string key, bool fallback) {
  return form(std::move(key), &Args::optional_flag, [fallback](const auto& value) {
    return Result<std::string>(value.value_or(fallback) ? "true" : "false");
  });
}

Argument number_or(std::string key, double fallback) {
  return form(std::move(key), &Args::optional_number,
              [fallback](const auto& value) { return Result<std::string>(shortest_decimal(value.value_or(fallback))); });
}

// Bypasses `form` because nothing may be added to `call.arguments`. The script thus gets one
// positional argument fewer than its row has entries.
Argument secret(std::string key, std::string variable) {
  return [key = std::move(key), variable = std::move(variable)](const Args& args, ScriptCall& call) -> Result<Done> {
    auto value = args.optional_text(key);
    if (!value) return std::move(value).take_error();
    call.environment.emplace_back(variable, value.value().value_or(""));
    return Done{};
  };
}

std::string shortest_decimal(double value) {
  // Fixed notation spells out every zero: the largest doubles take 309 digits and the smallest
  // about 330 characters, so 512 is enough for any of them.
  char buffer[512];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  // `to_chars` writes no terminating zero, so the end comes from `written.ptr`. For example, 0.7
  // gives `0.7` and 2.0 gives `2`.
  return std::string(buffer, written.ptr);
}

}  // namespace quillcut::script_arguments
