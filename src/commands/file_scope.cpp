/*
 * Answers whether a path is one of the admitted files or lies inside an allowed folder, comparing
 * only paths that have gone through the same resolution.
 */
#include "commands/file_scope.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace quillcut {
namespace {

// Symbolic links and ".." resolved, so a path cannot talk its way out of a folder.
std::filesystem::path resolved(const std::filesystem::path& path) {
  std::error_code ignored;
  auto canonical = std::filesystem::weakly_canonical(path, ignored);
  return canonical.empty() ? path.lexically_normal() : canonical;
}

bool inside(const std::filesystem::path& file, const std::filesystem::path& folder) {
  // For folder /p, /p/a.txt gives "a.txt" and passes, /pq/a.txt gives "../pq/a.txt" and fails, and
  // /p itself gives "." and fails.
  const auto relative = file.lexically_relative(folder);
  return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

}  // namespace

FileScope::FileScope(std::vector<std::filesystem::path> folders) {
  for (auto& folder : folders) folders_.push_back(resolved(folder));
}

void FileScope::allow_file(const std::filesystem::path& file) { files_.insert(resolved(file)); }

bool FileScope::allows(const std::filesystem::path& file) const {
  // A relative path would be resolved against the working directory, so it is refused first.
  if (!file.is_absolute()) return false;
  const auto target = resolved(file);
  return files_.contains(target) ||
         std::any_of(folders_.begin(), folders_.end(), [&](const auto& folder) { return inside(target, folder); });
}

}  // namespace quillcut
