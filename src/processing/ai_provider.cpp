/*
 * Calls functions of the AI provider script through the script runner and reads one named field
 * from the record that comes back. Values travel as positional text arguments, except the API key,
 * which goes in the environment.
 */
#include "processing/ai_provider.h"

#include <charconv>

#include "base/json_fields.h"
#include "processing/script_runner.h"

namespace quillcut::ai_provider {
namespace {

constexpr const char* kScript = "ai_provider.py";
// The script reads the API key from here; an argument would show it to every local user.
constexpr const char* kApiKeyVariable = "QUILLCUT_API_KEY";

}  // namespace

// Without a precision, to_chars writes the fewest digits that read back as the same double, and
// the fixed format rules out an exponent: 0.3 gives "0.3". Even the longest double stays under 350
// characters, so the buffer suffices.
std::string shortest_decimal(double value) {
  char buffer[512];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return std::string(buffer, written.ptr);
}

Result<std::vector<std::string>> list_ollama_models(const paths::Surroundings& from, const std::string& base_url) {
  return read_output(run_backend_function(from, kScript, "list_ollama_models", {base_url}),
                     [](const Json& record) {
                       return field(record, "models", [](const Json& v) { return as_list(v, as_text); });
                     });
}

// All six arguments are passed every time, so an absent model or base URL does not shift the later
// ones.
Result<std::string> complete(const paths::Surroundings& from, const Completion& request) {
  return read_output(run_backend_function(from, kScript, "complete",
                                          {request.prompt, request.provider, or_null(request.model),
                                           or_null(request.base_url), or_null(request.system_prompt),
                                           shortest_decimal(request.temperature)},
                                          {{kApiKeyVariable, request.api_key.value_or("")}}),
                     [](const Json& record) { return field(record, "response", as_text); });
}

}  // namespace quillcut::ai_provider
