/*
 * Reads files as valid UTF-8 text and replaces file contents through a temporary file. Writing
 * follows a fixed order: fill the temporary file, set its mode, sync it, close it, rename it, then
 * sync the folder. A failure up to the rename removes the temporary file and leaves the target
 * untouched.
 */
#include "lib/text_file.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

namespace quillcut {
namespace {

// Takes the error code as a parameter, so callers can save errno before later calls change it.
std::string failure(const char* what, const std::filesystem::path& path, int code) {
  return std::string(what) + " " + path.string() + ": " + std::strerror(code);
}

// The mode a new file gets from the user's file-creation mask, or the target's own when it exists.
mode_t mode_for(const std::filesystem::path& path) {
  struct stat existing {};
  if (stat(path.c_str(), &existing) == 0) return existing.st_mode & 07777;
  // umask can be read only by setting it, so the old value is put back at once. With a mask of 022
  // the result is 0644.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// write may accept only part of the data, so the loop drops what was written and continues; an
// interrupted call is repeated.
bool write_all(int fd, std::string_view contents) {
  while (!contents.empty()) {
    const ssize_t written = write(fd, contents.data(), contents.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    contents.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

std::string decode_utf8_text(std::string_view bytes) {
  std::unique_ptr<gchar, decltype(&g_free)> valid(g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size())),
                                                  g_free);
  std::string text(valid.get());
  // The byte-order mark is valid UTF-8 and survives the repair, so its three bytes are removed
  // separately.
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  return text;
}

Result<std::string> read_text_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return error(failure("Failed to read", path, errno));
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return error(failure("Failed to read", path, errno));
  return decode_utf8_text(bytes);
}

Result<Done> write_file_atomically(const std::filesystem::path& path, std::string_view contents) {
  // The same folder keeps both names on one file system, which rename requires.
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  std::string temporary = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
  // mkstemp replaces the six X characters in place, so the string then holds the real name.
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return error(failure("Failed to write", path, errno));

  const mode_t mode = mode_for(path);
  // mkstemp creates the file with mode 0600, so the wanted mode must be set explicitly.
  const bool written = write_all(fd, contents) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
  // Saved because close may overwrite errno.
  const int write_errno = errno;
  // close stands first so that the descriptor is released even when writing failed.
  if (close(fd) != 0 || !written) {
    const int code = written ? errno : write_errno;
    unlink(temporary.c_str());
    return error(failure("Failed to write", path, code));
  }
  if (rename(temporary.c_str(), path.c_str()) != 0) {
    const int code = errno;
    unlink(temporary.c_str());
    return error(failure("Failed to write", path, code));
  }
  // The rename itself reaches the disk once the folder is synced.
  if (const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY); dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return Done{};
}

}  // namespace quillcut
