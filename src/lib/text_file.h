#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "lib/result.h"

namespace quillcut {

// UTF-8 text from any bytes: invalid sequences become U+FFFD and a leading byte-order mark is dropped.
std::string decode_utf8_text(std::string_view bytes);

// The whole file as text, decoded as above.
Result<std::string> read_text_file(const std::filesystem::path& path);

// Replaces the file's whole content: the text goes to a temporary file in the same folder,
// reaches the disk, and is renamed over the target, so a failed or interrupted write
// leaves the previous content intact.
Result<Done> write_file_atomically(const std::filesystem::path& path, std::string_view contents);

}  // namespace quillcut
