#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json.h"

namespace quillcut {

// What "video_editor.py"'s get_video_info prints.
struct VideoInfo {
  double duration = 0;
  std::uint64_t size = 0;
  std::string format;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::string codec;
  double fps = 0;
};

// Throws FieldError naming the missing or mistyped field; unknown fields are ignored.
VideoInfo read_video_info(const Json& record);
// Fields in record order.
Json to_json(const VideoInfo& info);

// The look of ASS captions as the caption script reads it; every field may be left to the script.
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

}  // namespace quillcut
