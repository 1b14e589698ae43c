#pragma once

namespace quillcut::ai_provider {

// An Ollama server on this machine, as the provider settings default to.
inline constexpr const char* kDefaultOllamaUrl = "http://localhost:11434";
inline constexpr double kDefaultTemperature = 0.3;
// "ai_provider.py" reads the API key from here; an argument would show it to every local user.
inline constexpr const char* kApiKeyVariable = "QUILLCUT_API_KEY";

}  // namespace quillcut::ai_provider
