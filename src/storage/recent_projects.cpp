/*
 * Keeps the recent projects as a JSON array of strings in one file, read afresh on each call.
 * Reading filters the array down to distinct, non-empty strings, and noting a path starts from
 * that filtered list and writes the whole result back.
 */
#include "storage/recent_projects.h"

#include <algorithm>

#include "base/json.h"
#include "base/json_text.h"
#include "base/text_file.h"
#include "storage/app_data.h"

namespace quillcut::recent_projects {
namespace {

Result<std::filesystem::path> list_file(const paths::Surroundings& from) { return app_data_file(from, "recent-projects.json"); }

}  // namespace

std::vector<std::string> read(const paths::Surroundings& from) {
  std::vector<std::string> paths;
  auto file = list_file(from);
  if (!file) return paths;
  auto text = read_text_file(file.value());
  if (!text) return paths;
  auto parsed = parse_json(text.value());
  if (!parsed || !parsed->is_array()) return paths;
  for (const Json& entry : parsed.value()) {
    if (!entry.is_string()) continue;
    auto path = entry.get<std::string>();
    // The first occurrence wins, so a repeated path keeps its newest position.
    if (!path.empty() && std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(std::move(path));
    if (paths.size() == kLimit) break;
  }
  return paths;
}

Result<std::vector<std::string>> note(const paths::Surroundings& from, const std::string& path) {
  auto file = list_file(from);
  if (!file) return std::move(file).take_error();
  std::vector<std::string> paths = read(from);
  // Removing before inserting moves a known path: noting c on [a, b, c] gives [c, a, b], not a
  // second c.
  std::erase(paths, path);
  paths.insert(paths.begin(), path);
  if (paths.size() > kLimit) paths.resize(kLimit);
  auto written = write_file_atomically(file.value(), Json(paths).dump(2));
  if (!written) return error("Failed to remember the recent project: " + written.error());
  return paths;
}

}  // namespace quillcut::recent_projects
