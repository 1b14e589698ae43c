#pragma once

#include <filesystem>
#include <set>
#include <vector>

namespace quillcut {

// Which files the interface may read and write as text: those the user chose in a native
// dialog during this run, and anything inside the allowed folders (the projects directory).
class FileScope {
 public:
  explicit FileScope(std::vector<std::filesystem::path> folders);

  void allow_file(const std::filesystem::path& file);
  bool allows(const std::filesystem::path& file) const;

 private:
  std::vector<std::filesystem::path> folders_;
  std::set<std::filesystem::path> files_;
};

}  // namespace quillcut
