/*
 * Keeps one autosave text on disk, written whole or gathered from pieces first. Pieces holds the
 * text so far and the index it expects next, and hands the finished text to write. Every operation
 * finds the file through the same helper and passes on its error when there is no path.
 */
#include "storage/autosave.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "base/text_file.h"
#include "storage/app_data.h"

namespace quillcut::autosave {
namespace {

Result<std::filesystem::path> autosave_file(const paths::Surroundings& from) { return app_data_file(from, "autosave.json"); }

}  // namespace

Result<Done> write(const paths::Surroundings& from, std::string_view data) {
  auto file = autosave_file(from);
  if (!file) return std::move(file).take_error();
  auto written = write_file_atomically(file.value(), data);
  if (!written) return error("Failed to write autosave: " + written.error());
  return Done{};
}

Result<Done> Pieces::add(const paths::Surroundings& from, std::uint32_t index, bool more, std::string_view data) {
  // Piece 0 is accepted at any time. After pieces 0 and 1, next_ is 2, so piece 3 is refused, and
  // piece 2 after it as well, since the reset leaves only piece 0 acceptable.
  if (index != 0 && index != next_) {
    text_.clear();
    next_ = 0;
    return error("Failed to write autosave: piece " + std::to_string(index) + " came without the pieces before it");
  }
  if (index == 0) text_.clear();
  text_ += data;
  next_ = more ? index + 1 : 0;
  if (more) return Done{};
  // The buffer is emptied whether or not the write succeeds, so a retry has to start again from
  // piece 0.
  return write(from, std::exchange(text_, {}));
}

Result<std::optional<std::string>> read(const paths::Surroundings& from) {
  auto file = autosave_file(from);
  if (!file) return std::move(file).take_error();
  auto bytes = read_bytes_if_present(file.value());
  if (!bytes) return error("Failed to read autosave: " + bytes.error());
  if (bytes.value()) {
    if (const auto bad = invalid_utf8_at(*bytes.value())) {
      return error("Failed to read autosave: stream did not contain valid UTF-8 (invalid byte at offset " +
                   std::to_string(*bad) + ")");
    }
  }
  return bytes;
}

Result<Done> remove(const paths::Surroundings& from) {
  auto file = autosave_file(from);
  if (!file) return std::move(file).take_error();
  if (unlink(file->c_str()) != 0 && errno != ENOENT) {
    return error(std::string("Failed to delete autosave: ") + std::strerror(errno));
  }
  return Done{};
}

}  // namespace quillcut::autosave
