/*
 * Converts the video information and caption style records between JSON and structs. Each reader
 * pairs a key with the converter that checks its value, and the writers use the same keys, so both
 * directions must change together.
 */
#include "processing/script_records.h"

#include <limits>

#include "base/json_fields.h"

namespace quillcut {
namespace {

// The cast alone would wrap 4294967296 to 0, so as_unsigned is given the 32-bit maximum as its
// bound.
std::uint32_t as_u32(const Json& value) {
  return static_cast<std::uint32_t>(as_unsigned(value, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

VideoInfo read_video_info(const Json& record) {
  // Braced initialisers run in order, so with several bad fields the error names the first one
  // listed.
  return VideoInfo{
      .duration = field(record, "duration", as_number),
      .size = field(record, "size", [](const Json& v) { return as_unsigned(v); }),
      .format = field(record, "format", as_text),
      .width = field(record, "width", as_u32),
      .height = field(record, "height", as_u32),
      .codec = field(record, "codec", as_text),
      .fps = field(record, "fps", as_number),
  };
}

Json to_json(const VideoInfo& info) {
  return {{"duration", info.duration}, {"size", info.size},   {"format", info.format}, {"width", info.width},
          {"height", info.height},     {"codec", info.codec}, {"fps", info.fps}};
}

CaptionStyle read_caption_style(const Json& value) {
  return CaptionStyle{
      .font_name = optional_field(value, "font_name", as_text),
      .font_size = optional_field(value, "font_size", as_u32),
      .font_color = optional_field(value, "font_color", as_text),
      .bold = optional_field(value, "bold", as_flag),
  };
}

Json to_json(const CaptionStyle& style) {
  // Keeps unset apart from false: an unset bold is written as null, a bold of false as false.
  const auto or_json_null = [](const auto& optional) { return optional ? Json(*optional) : Json(nullptr); };
  return {{"font_name", or_json_null(style.font_name)},
          {"font_size", or_json_null(style.font_size)},
          {"font_color", or_json_null(style.font_color)},
          {"bold", or_json_null(style.bold)}};
}

}  // namespace quillcut
