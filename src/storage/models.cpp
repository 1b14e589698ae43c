/*
 * Finds the models on disk, measures them and deletes them on request. Listing scans the hub cache
 * and then the local models folder, and nothing is cached between calls. Deletion takes a fresh
 * listing and accepts only a path found in it. Folder scans use error codes instead of exceptions,
 * so an unreadable folder shortens a list or lowers a size but does not fail the call.
 */
#include "storage/models.h"

#include <algorithm>
#include <sys/stat.h>

#include <set>
#include <system_error>
#include <utility>

#include "base/text_file.h"
#include "storage/app_data.h"

namespace quillcut::models {
namespace fs = std::filesystem;
namespace {

// What follows the prefix becomes the model's name: a folder ending in `faster-whisper-small` is
// listed as `small`.
constexpr std::string_view kWhisperPrefix = "models--Systran--faster-whisper-";

// A file or folder's identity, links followed, to notice a folder we are already inside.
using Identity = std::pair<dev_t, ino_t>;

// `stat` follows links, so a link reports its target, and a dangling link gives nothing.
std::optional<struct stat> status_of(const fs::path& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return std::nullopt;
  return info;
}

// `enclosing` holds only the folders on the way down to this one. A second visit to one of them is
// a cycle, while a folder reached through two separate links is counted twice.
std::uint64_t walk(const fs::path& folder, std::set<Identity>& enclosing) {
  const auto info = status_of(folder);
  if (!info || !enclosing.insert({info->st_dev, info->st_ino}).second) return 0;
  std::uint64_t total = 0;
  std::error_code failed;
  for (fs::directory_iterator it(folder, failed), end; !failed && it != end; it.increment(failed)) {
    const auto entry = status_of(it->path());
    if (!entry) continue;
    total += S_ISDIR(entry->st_mode) ? walk(it->path(), enclosing) : static_cast<std::uint64_t>(entry->st_size);
  }
  // Taken out on leaving, or a later sibling link to this folder would wrongly count 0.
  enclosing.erase({info->st_dev, info->st_ino});
  return total;
}

// Entries of a folder in listing order; none when it cannot be listed, unreadable ones skipped.
std::vector<fs::path> entries_of(const fs::path& folder) {
  std::vector<fs::path> entries;
  std::error_code failed;
  for (fs::directory_iterator it(folder, failed), end; !failed && it != end; it.increment(failed)) {
    entries.push_back(it->path());
  }
  return entries;
}

// Snapshot entries in the hub cache are normally links into `blobs`, so adding both would count
// the same bytes twice. The blobs count only when the snapshots come to 0.
std::uint64_t whisper_size(const fs::path& model) {
  std::uint64_t total = 0;
  for (const fs::path& snapshot : entries_of(model / "snapshots")) total += tree_size(snapshot);
  if (total == 0 && status_of(model / "blobs")) total = tree_size(model / "blobs");
  return total;
}

}  // namespace

Json to_json(const ModelInfo& model) {
  return {{"name", model.name}, {"path", model.path}, {"size_bytes", model.size_bytes}, {"kind", model.kind}};
}

Json to_json(const std::vector<ModelInfo>& models) {
  // Starts as an array so that no models gives `[]` and not `null`.
  Json list = Json::array();
  for (const ModelInfo& model : models) list.push_back(to_json(model));
  return list;
}

fs::path hub_cache(const paths::Surroundings& from) {
  if (auto hf_home = from.variable("HF_HOME")) return fs::path(*hf_home) / "hub";
  if (auto cache = from.variable("XDG_CACHE_HOME")) return fs::path(*cache) / "huggingface" / "hub";
  return fs::path(from.variable("HOME").value_or("")) / ".cache" / "huggingface" / "hub";
}

// Each call starts with an empty set. A path to a plain file gives 0, as only the entries of a
// folder are added up.
std::uint64_t tree_size(const fs::path& path) {
  std::set<Identity> enclosing;
  return walk(path, enclosing);
}

Result<std::vector<ModelInfo>> list_models(const paths::Surroundings& from) {
  auto data_dir = app_data_dir(from);
  if (!data_dir) return error("No app data directory: " + data_dir.error());

  std::vector<ModelInfo> models;
  for (const fs::path& entry : entries_of(hub_cache(from))) {
    const std::string name = utf8_lossy(entry.filename().native());
    if (!name.starts_with(kWhisperPrefix)) continue;
    models.push_back({name.substr(kWhisperPrefix.size()), utf8_lossy(entry.native()), whisper_size(entry), "whisper"});
  }
  for (const fs::path& entry : entries_of(data_dir.value() / "models")) {
    // The comparison is case-sensitive, so `model.GGUF` is left out.
    if (entry.extension() != ".gguf") continue;
    // An entry whose status cannot be read, such as a dangling link, stays in the list with size
    // 0.
    const auto info = status_of(entry);
    models.push_back({utf8_lossy(entry.filename().native()), utf8_lossy(entry.native()),
                      info ? static_cast<std::uint64_t>(info->st_size) : 0, "llm"});
  }
  return models;
}

// Works in a fixed order: the path must exist, then match a listed model, and only then is
// anything removed.
Result<Done> delete_model(const paths::Surroundings& from, const fs::path& path) {
  const auto info = status_of(path);
  if (!info) return error("Model path not found");
  auto listed = list_models(from);
  if (!listed) return std::move(listed).take_error();
  std::error_code ignored;
  // Both tests must hold. The path has to reach the same file and also be spelled like the listed
  // one after `.` and `..` are resolved, so another route to a model, such as a link elsewhere, is
  // refused.
  const bool is_listed = std::any_of(listed->begin(), listed->end(), [&](const ModelInfo& model) {
    return fs::equivalent(model.path, path, ignored) && fs::path(model.path).lexically_normal() == path.lexically_normal();
  });
  if (!is_listed) return error("Failed to delete model: " + path.string() + " is not one of the listed models");
  std::error_code failed;
  // A folder with contents needs `remove_all`; `remove` would fail on it.
  if (S_ISDIR(info->st_mode)) {
    fs::remove_all(path, failed);
  } else {
    fs::remove(path, failed);
  }
  if (failed) return error("Failed to delete model: " + failed.message());
  return Done{};
}

}  // namespace quillcut::models
