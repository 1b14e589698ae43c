#pragma once

#include <cstddef>
#include <string_view>

#include "base/json.h"
#include "base/result.h"

namespace quillcut {

// How deep JSON from outside (a page, a command line, a script) may nest. Reading, writing and
// freeing a value recurse once per level, so a value nested 50,000 deep would overflow the stack
// and end the program; no record the program exchanges comes near this.
inline constexpr std::size_t kMaxJsonNesting = 64;

// The deepest nesting of arrays and objects in JSON text, counted without parsing it.
std::size_t json_nesting(std::string_view text);

// Parses JSON text from outside; the error is the parser's reason, or that it nests too deep.
Result<Json> parse_json(std::string_view text);

}  // namespace quillcut
