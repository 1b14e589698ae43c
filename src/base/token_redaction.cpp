#include "base/token_redaction.h"

#include <algorithm>

#include "base/identity.h"

namespace quillcut {
namespace {

constexpr std::string_view kHidden = "[redacted]";
constexpr std::string_view kBeforeParameter = "?&;";
// What ends a query value in text: the next parameter, the fragment, or the end of the address.
constexpr std::string_view kAfterValue = "&#\"'<> \t\r\n";

}  // namespace

std::string without_service_token(std::string_view text) {
  const std::string key = std::string(kServiceTokenParameter) + "=";
  std::string shown;
  std::size_t copied = 0;
  for (std::size_t at = text.find(key); at != std::string_view::npos; at = text.find(key, at + 1)) {
    if (at == 0 || kBeforeParameter.find(text[at - 1]) == std::string_view::npos) continue;
    const std::size_t value = at + key.size();
    const std::size_t end = std::min(text.find_first_of(kAfterValue, value), text.size());
    shown.append(text.substr(copied, value - copied)).append(kHidden);
    copied = end;
    at = end - 1;
  }
  return shown.append(text.substr(copied));
}

}  // namespace quillcut
