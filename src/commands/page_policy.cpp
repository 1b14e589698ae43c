/*
 * Holds a page's call against the `reach` of its command: a path named there must be allowed by
 * the file scope, and an address named there must equal a listed provider's once trailing slashes
 * are gone.
 */
#include "commands/page_policy.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "processing/ai_provider.h"

namespace quillcut {
namespace {

// The providers' addresses, as the settings default to them; an address the page makes up is refused.
constexpr std::array<std::string_view, 3> kProviderAddresses{ai_provider::kDefaultOllamaUrl, "https://api.openai.com/v1",
                                                              "https://api.anthropic.com"};

// Points into `args`, so the result must not outlive it. A missing key and a value that is not
// text both give null.
const std::string* text_argument(const Json& args, const std::string& key) {
  const auto found = args.find(key);
  return found != args.end() && found->is_string() ? found->get_ptr<const std::string*>() : nullptr;
}

// Every trailing slash goes, so `host/v1//` compares equal to `host/v1`.
std::string without_trailing_slash(std::string address) {
  while (address.ends_with('/')) address.pop_back();
  return address;
}

}  // namespace

Result<Done> check_page_call(const FileScope& scope, const Command& command, const Json& args) {
  if (!args.is_object()) return Done{};
  if (const auto& key = command.reach.written_file) {
    const std::string* path = text_argument(args, *key);
    if (path != nullptr && !scope.allows(*path)) {
      return error("Access denied: " + *path + " was not chosen in a file dialog");
    }
  }
  // Checked as well as the file, not instead of it: a row that names both must pass both.
  if (const auto& key = command.reach.network_address) {
    const std::string* address = text_argument(args, *key);
    if (address != nullptr &&
        std::find(kProviderAddresses.begin(), kProviderAddresses.end(), without_trailing_slash(*address)) ==
            kProviderAddresses.end()) {
      return error("Access denied: " + *address + " is not the address of an AI provider");
    }
  }
  return Done{};
}

}  // namespace quillcut
