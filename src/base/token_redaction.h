#pragma once

#include <string>
#include <string_view>

namespace quillcut {

// The text with the value of every access token in a URL's query hidden: `token=VALUE` after `?`,
// `&` or `;` (the end of an escaped `&amp;`) reads `token=[redacted]`. The page's media addresses carry
// the token so, and the page's errors and console lines quote them.
std::string without_service_token(std::string_view text);

}  // namespace quillcut
