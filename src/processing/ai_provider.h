#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "paths/paths.h"

namespace quillcut::ai_provider {

// An Ollama server on this machine, as the provider settings default to.
inline constexpr const char* kDefaultOllamaUrl = "http://localhost:11434";
inline constexpr double kDefaultTemperature = 0.3;

struct Completion {
  std::string prompt;
  std::string provider;
  std::optional<std::string> model;
  std::optional<std::string> api_key;
  std::optional<std::string> base_url;
  std::optional<std::string> system_prompt;
  double temperature = kDefaultTemperature;
};

// "ai_provider.py": the names of the models an Ollama server offers.
Result<std::vector<std::string>> list_ollama_models(const paths::Surroundings& from, const std::string& base_url);

// One prompt to a provider; answers the model's reply.
Result<std::string> complete(const paths::Surroundings& from, const Completion& request);

// The shortest decimal text that reads back as the same number, never with an exponent;
// a whole number has no decimal point.
std::string shortest_decimal(double value);

}  // namespace quillcut::ai_provider
