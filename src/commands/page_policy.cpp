#include "commands/page_policy.h"

#include <algorithm>
#include <array>
#include <string>

#include "processing/ai_provider.h"

namespace quillcut {
namespace {

// The commands that write a file, hand one to another program or let the page read it at the next
// start (a recent project), and the argument naming it.
constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kWrites{{
    {"save_captions", "outputPath"},
    {"export_stream_copy", "outputPath"},
    {"export_reencode", "outputPath"},
    {"export_reencode_with_subs", "outputPath"},
    {"clean_audio", "outputPath"},
    {"remove_background_on_export", "outputPath"},
    {"show_in_folder", "path"},
    {"open_with_default_app", "path"},
    {"note_recent_project", "path"},
}};

// The commands that reach a provider at the address they are given.
constexpr std::array<std::string_view, 2> kNetworked{"ai_complete", "list_ollama_models"};

// The providers' addresses, as the settings default to them; an address the page makes up is refused.
constexpr std::array<std::string_view, 3> kProviderAddresses{ai_provider::kDefaultOllamaUrl, "https://api.openai.com/v1",
                                                              "https://api.anthropic.com"};

const std::string* text_argument(const Json& args, std::string_view key) {
  const auto found = args.find(std::string(key));
  return found != args.end() && found->is_string() ? found->get_ptr<const std::string*>() : nullptr;
}

std::string without_trailing_slash(std::string address) {
  while (address.ends_with('/')) address.pop_back();
  return address;
}

}  // namespace

Result<Done> check_page_call(const FileScope& scope, std::string_view command, const Json& args) {
  if (!args.is_object()) return Done{};
  for (const auto& [name, key] : kWrites) {
    if (name != command) continue;
    const std::string* path = text_argument(args, key);
    if (path != nullptr && !scope.allows(*path)) {
      return error("Access denied: " + *path + " was not chosen in a file dialog");
    }
  }
  if (std::find(kNetworked.begin(), kNetworked.end(), command) != kNetworked.end()) {
    const std::string* address = text_argument(args, "baseUrl");
    if (address != nullptr &&
        std::find(kProviderAddresses.begin(), kProviderAddresses.end(), without_trailing_slash(*address)) ==
            kProviderAddresses.end()) {
      return error("Access denied: " + *address + " is not the address of an AI provider");
    }
  }
  return Done{};
}

}  // namespace quillcut
