#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace quillcut {

// UTF-8 text from any bytes, invalid sequences replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// UTF-8 text from any bytes: invalid sequences become U+FFFD and a leading byte-order mark is dropped.
std::string decode_utf8_text(std::string_view bytes);

// Where the first byte that is not part of valid UTF-8 is, if any.
std::optional<std::size_t> invalid_utf8_at(std::string_view bytes);

// The whole file's bytes, or nothing when it does not exist; the error is the system's reason.
Result<std::optional<std::string>> read_bytes_if_present(const std::filesystem::path& path);

// The whole file as text, decoded as above.
Result<std::string> read_text_file(const std::filesystem::path& path);

// Replaces the file's whole content: the text goes to a temporary file in the same folder,
// reaches the disk, and is renamed over the target, so a failed or interrupted write
// leaves the previous content intact. A file that did not exist gets `new_file_mode` when
// given. The error is the system's reason.
Result<Done> write_file_atomically(const std::filesystem::path& path, std::string_view contents,
                                   std::optional<mode_t> new_file_mode = std::nullopt);

}  // namespace quillcut
