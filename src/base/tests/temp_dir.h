/*
 * Gives a test its own folder, helpers to fill it and a way to read files back as raw bytes.
 */
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace quillcut::testing {

// A fresh folder for one test, removed afterwards.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillcut-test-XXXXXX").string();
    // mkdtemp fills in the X's inside `pattern` and returns that same buffer, so the name is
    // copied into path_ before `pattern` goes away.
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Creates the file and its folders, with `contents`.
  std::filesystem::path write(const std::filesystem::path& relative, std::string_view contents = "") const {
    const auto full = path_ / relative;
    std::filesystem::create_directories(full.parent_path());
    // The unnamed stream closes with this statement, so the contents are written before the path
    // is returned.
    std::ofstream(full, std::ios::binary) << contents;
    return full;
  }

 private:
  std::filesystem::path path_;
};

inline std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace quillcut::testing
