#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "paths/paths.h"

namespace quillcut::models {

struct ModelInfo {
  std::string name;
  std::string path;
  std::uint64_t size_bytes = 0;
  std::string kind;  // "whisper" or "llm"
};

Json to_json(const ModelInfo& model);
Json to_json(const std::vector<ModelInfo>& models);

// Where recognition models are cached: HF_HOME/hub, else XDG_CACHE_HOME/huggingface/hub,
// else ~/.cache/huggingface/hub.
std::filesystem::path hub_cache(const paths::Surroundings& from);

// Bytes below a folder, links followed; what cannot be listed or read counts 0, and a folder met
// again below itself (a link cycle) counts 0 instead of being walked forever.
std::uint64_t tree_size(const std::filesystem::path& path);

// The recognition models of the hub cache, then the ".gguf" language models of the local
// models folder, each in listing order.
Result<std::vector<ModelInfo>> list_models(const paths::Surroundings& from);

// Removes the file or the whole folder at `path`, which must be one of the models `list_models`
// lists: the command deletes nothing else, whatever path it is given (issue 19).
Result<Done> delete_model(const paths::Surroundings& from, const std::filesystem::path& path);

}  // namespace quillcut::models
