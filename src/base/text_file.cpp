/*
 * Reads whole files as bytes or repaired UTF-8, and replaces files without exposing half-written
 * content. Reading goes from read_bytes_if_present, where a missing file is no error, to
 * read_text_file, where it is one. Writing fills a temporary file, gives it its final mode, syncs
 * it and only then renames it over the target; failures before the rename completes remove the
 * temporary file.
 */
#include "base/text_file.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <memory>

namespace quillcut {
namespace {

std::string failure(const char* what, const std::filesystem::path& path, int code) {
  return std::string(what) + " " + path.string() + ": " + std::strerror(code);
}

// The target's own mode when it exists, else `new_file_mode`, else what the user's
// file-creation mask leaves of read and write for everyone.
mode_t mode_for(const std::filesystem::path& path, std::optional<mode_t> new_file_mode) {
  struct stat existing {};
  // The mask drops the file-type bits and keeps permissions with setuid, setgid and sticky.
  if (stat(path.c_str(), &existing) == 0) return existing.st_mode & 07777;
  if (new_file_mode) return *new_file_mode;
  // umask can be read only by setting it, so the old mask is put back at once. A mask of 022 gives
  // 0644 below.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

bool write_all(int fd, std::string_view contents) {
  while (!contents.empty()) {
    const ssize_t written = write(fd, contents.data(), contents.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // write may accept only part of the data; the loop goes on with the rest.
    contents.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
  std::unique_ptr<gchar, decltype(&g_free)> valid(g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size())),
                                                  g_free);
  return std::string(valid.get());
}

std::string decode_utf8_text(std::string_view bytes) {
  std::string text = utf8_lossy(bytes);
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  return text;
}

std::optional<std::size_t> invalid_utf8_at(std::string_view bytes) {
  // GLib's validator stops at a NUL byte, which is valid UTF-8; check the runs between them.
  std::size_t start = 0;
  while (start <= bytes.size()) {
    // Without a further NUL, find returns npos and min makes the run end at the text's end.
    const std::size_t nul = std::min(bytes.find('\0', start), bytes.size());
    const gchar* end = nullptr;
    if (!g_utf8_validate_len(bytes.data() + start, nul - start, &end)) {
      // `end` is the first bad byte, counted from the start of the whole text: in "ab", NUL, 0xFF
      // the second run starts at 3 and the answer is 3.
      return static_cast<std::size_t>(end - bytes.data());
    }
    start = nul + 1;
  }
  return std::nullopt;
}

Result<std::optional<std::string>> read_bytes_if_present(const std::filesystem::path& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return std::optional<std::string>{};
    return error(std::strerror(errno));
  }
  std::string bytes;
  char buffer[65536];
  while (true) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // close may change errno, so the read's code is saved first.
      const int code = errno;
      close(fd);
      return error(std::strerror(code));
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  close(fd);
  return std::optional<std::string>(std::move(bytes));
}

Result<std::string> read_text_file(const std::filesystem::path& path) {
  auto bytes = read_bytes_if_present(path);
  if (!bytes) return error("Failed to read " + path.string() + ": " + bytes.error());
  if (!bytes.value()) return error(failure("Failed to read", path, ENOENT));
  return decode_utf8_text(*bytes.value());
}

Result<Done> write_file_atomically(const std::filesystem::path& path, std::string_view contents,
                                   std::optional<mode_t> new_file_mode) {
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  // The temporary file sits beside the target because rename cannot cross file systems. For
  // `a/p.ruro` the pattern is `a/.p.ruro.XXXXXX`, whose X's mkstemp replaces in place.
  std::string temporary = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return error(std::strerror(errno));

  const mode_t mode = mode_for(path, new_file_mode);
  // fsync must come before the rename, or a crash could leave the target's name on content that
  // never reached the disk.
  const bool written = write_all(fd, contents) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
  const int write_errno = errno;
  // close stands first so that it runs even after a failed write.
  if (close(fd) != 0 || !written) {
    const int code = written ? errno : write_errno;
    unlink(temporary.c_str());
    return error(std::strerror(code));
  }
  if (rename(temporary.c_str(), path.c_str()) != 0) {
    const int code = errno;
    unlink(temporary.c_str());
    return error(std::strerror(code));
  }
  // The rename itself reaches the disk once the folder is synced.
  if (const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY); dir >= 0) {
    // The result is ignored: the new content is already in place under the target's name.
    fsync(dir);
    close(dir);
  }
  return Done{};
}

}  // namespace quillcut
