#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/result.h"
#include "commands/args.h"
#include "processing/child_process.h"

namespace quillcut::script_arguments {

// What a script-backed command hands its script: the argument texts after the function name,
// and variables set in the script's environment.
struct ScriptCall {
  std::vector<std::string> arguments;
  Environment environment;
};

// One argument form: reads its key from the call's arguments and adds it to the script call, or
// refuses the call with the reading's error before any script runs.
using Argument = std::function<Result<Done>(const Args&, ScriptCall&)>;

// A text as it is, even when empty.
Argument text(std::string key);
// A text, or `fallback` when not given.
Argument text_or(std::string key, std::string fallback);
// A text, or "null" when not given.
Argument text_or_null(std::string key);
// Any JSON value, as compact JSON.
Argument json(std::string key);
// Records as compact JSON, fields in record order: a list of words, a transcription result with its
// speakers, a caption style (or "null" when not given).
Argument words(std::string key);
Argument transcription(std::string key);
Argument caption_style_or_null(std::string key);
// A list of non-negative integers as compact JSON, or "null" when not given.
Argument integer_list_or_null(std::string key);
// A list of texts as compact JSON, an empty list when not given.
Argument text_list_or_empty(std::string key);
// Decimal digits, or `fallback` when not given.
Argument integer_or(std::string key, std::uint64_t fallback);
// A count that fits 32 bits, or "null" when not given.
Argument u32_or_null(std::string key);
// "true" or "false", `fallback` when not given.
Argument flag_or(std::string key, bool fallback);
// The shortest decimal text of a number, `fallback` when not given.
Argument number_or(std::string key, double fallback);
// A text (empty when not given) set in the script's environment as `variable`, never in its
// argument list, which every local user can read.
Argument secret(std::string key, std::string variable);

// The shortest decimal text that reads back as the same number, never with an exponent;
// a whole number has no decimal point.
std::string shortest_decimal(double value);

}  // namespace quillcut::script_arguments
