/*
 * Parses JSON text only after a flat scan has bounded its nesting, so recursion never starts on
 * text beyond the limit. The scan checks no syntax: malformed text within the limit is left for
 * the parser to report.
 */
#include "base/json_text.h"

#include <algorithm>
#include <string>

namespace quillcut {

std::size_t json_nesting(std::string_view text) {
  std::size_t depth = 0;
  std::size_t deepest = 0;
  bool in_string = false;
  bool escaped = false;
  for (const char c : text) {
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if ((c == ']' || c == '}') && depth > 0) {
      // Unmatched closers are skipped, since the unsigned depth would wrap below zero.
      --depth;
    }
  }
  return deepest;
}

Result<Json> parse_json(std::string_view text) {
  if (json_nesting(text) > kMaxJsonNesting) {
    return error("the value is nested deeper than " + std::to_string(kMaxJsonNesting) + " levels");
  }
  try {
    return Json::parse(text);
  } catch (const Json::exception& failure) {
    return error(failure.what());
  }
}

}  // namespace quillcut
