/*
 * Works out the per-user data directory from the environment and builds file paths in it, without
 * creating or checking anything on disk.
 */
#include "storage/app_data.h"

#include "base/identity.h"

namespace quillcut {

Result<std::filesystem::path> app_data_dir(const paths::Surroundings& from) {
  namespace fs = std::filesystem;
  // An empty or relative value is passed over as if unset, since it would otherwise resolve
  // against the working directory.
  if (auto data_home = from.variable("XDG_DATA_HOME"); data_home && fs::path(*data_home).is_absolute()) {
    return fs::path(*data_home) / kIdentifier;
  }
  if (auto home = from.variable("HOME"); home && fs::path(*home).is_absolute()) {
    return fs::path(*home) / ".local" / "share" / kIdentifier;
  }
  return error("neither XDG_DATA_HOME nor HOME names an absolute directory");
}

Result<std::filesystem::path> app_data_file(const paths::Surroundings& from, std::string_view name) {
  auto data_dir = app_data_dir(from);
  if (!data_dir) return error("No app data directory: " + data_dir.error());
  // `name` should be relative: joining an absolute path would replace the directory.
  return data_dir.value() / name;
}

}  // namespace quillcut
