#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "processing/transcript.h"
#include "paths/paths.h"

namespace quillcut::caption_generator {

// The look of ASS captions; every field may be left to the script.
struct CaptionStyle {
  std::optional<std::string> font_name;
  std::optional<std::uint32_t> font_size;
  std::optional<std::string> font_color;
  std::optional<bool> bold;
};

// Throws FieldError naming the mistyped field.
CaptionStyle read_caption_style(const Json& value);
// All four fields in order, absent ones as null.
Json to_json(const CaptionStyle& style);

inline constexpr std::uint64_t kDefaultWordsPerLine = 8;

struct CaptionRequest {
  std::vector<Word> words;
  std::optional<std::vector<std::uint64_t>> deleted_indices;
  std::uint64_t words_per_line = kDefaultWordsPerLine;
};

// "caption_generator.py": caption text of the words not deleted, in each format.
Result<std::string> generate_srt(const paths::Surroundings& from, const CaptionRequest& request);
Result<std::string> generate_vtt(const paths::Surroundings& from, const CaptionRequest& request);
Result<std::string> generate_ass(const paths::Surroundings& from, const CaptionRequest& request,
                                 const std::optional<CaptionStyle>& style);

// Writes caption text to a file through the script; answers the path written.
Result<std::string> save_captions(const paths::Surroundings& from, const std::string& content,
                                  const std::string& output_path);

}  // namespace quillcut::caption_generator
