#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "paths/paths.h"

namespace quillcut::autosave {

// "autosave.json" in the application data directory; the host never looks inside it.
// Replaces the file in one step, so a failed write leaves the previous autosave readable.
Result<Done> write(const paths::Surroundings& from, std::string_view data);

// An autosave text that the page sends in pieces, so that no one message holds a long text: the
// pieces are kept until the last one is in, and only then is the file replaced, so that it always
// holds a whole text. Piece 0 starts a text anew, dropping the pieces of one never finished.
class Pieces {
 public:
  // Adds piece `index` of a text; with `more` false, it is the last and the whole text is written.
  Result<Done> add(const paths::Surroundings& from, std::uint32_t index, bool more, std::string_view data);

 private:
  std::string text_;
  std::uint32_t next_ = 0;
};

// The text last written, or nothing when there is no autosave; content that is not UTF-8 is an error.
Result<std::optional<std::string>> read(const paths::Surroundings& from);

// A missing file counts as removed.
Result<Done> remove(const paths::Surroundings& from);

}  // namespace quillcut::autosave
