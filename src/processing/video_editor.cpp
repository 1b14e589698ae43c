/*
 * Calls functions of one backend script and turns their output into typed results. Every request
 * takes the same path: the public function packs its inputs as a list of strings,
 * `run_backend_function` runs the named script function, and `read_output` applies a reader to
 * what came back. The probe uses `read_video_info` as its reader, while the exports share
 * `export_with` and read an output path. No state is kept between calls.
 */
#include "processing/video_editor.h"

#include <limits>

#include "processing/script_results.h"
#include "processing/script_runner.h"

namespace quillcut::video_editor {
namespace {

constexpr const char* kScript = "video_editor.py";

// The 32-bit maximum goes along as the bound because the cast alone would wrap: 4294967296 would
// become 0.
std::uint32_t as_u32(const Json& value) {
  return static_cast<std::uint32_t>(as_unsigned(value, std::numeric_limits<std::uint32_t>::max()));
}

// The initializers must stay in the order in which `VideoInfo` declares its fields, or this does
// not compile.
VideoInfo read_video_info(const Json& record) {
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

// The script receives `arguments` by position, so each caller's list must match the parameter
// order of the script function it names.
Result<std::string> export_with(const paths::Surroundings& from, const char* function,
                                std::vector<std::string> arguments) {
  return read_output(run_backend_function(from, kScript, function, std::move(arguments)), read_output_path);
}

}  // namespace

// Uses the same key names that `read_video_info` looks up, so rename a key in both places.
Json to_json(const VideoInfo& info) {
  return {{"duration", info.duration}, {"size", info.size},   {"format", info.format}, {"width", info.width},
          {"height", info.height},     {"codec", info.codec}, {"fps", info.fps}};
}

Result<VideoInfo> get_video_info(const paths::Surroundings& from, const std::string& input_path) {
  return read_output(run_backend_function(from, kScript, "get_video_info", {input_path}), read_video_info);
}

Result<std::string> export_stream_copy(const paths::Surroundings& from, const std::string& input_path,
                                       const std::string& output_path, const Json& keep_segments) {
  return export_with(from, "export_stream_copy", {input_path, output_path, keep_segments.dump()});
}

Result<std::string> export_reencode(const paths::Surroundings& from, const std::string& input_path,
                                    const std::string& output_path, const Json& keep_segments,
                                    const std::string& resolution, const std::string& format_hint) {
  return export_with(from, "export_reencode", {input_path, output_path, keep_segments.dump(), resolution, format_hint});
}

Result<std::string> export_reencode_with_subs(const paths::Surroundings& from, const std::string& input_path,
                                              const std::string& output_path, const Json& keep_segments,
                                              const std::string& subtitle_path, const std::string& resolution,
                                              const std::string& format_hint) {
  // The subtitle path comes fourth, ahead of the resolution, whereas `export_reencode` has the
  // resolution in that place; the two lists are not interchangeable.
  return export_with(from, "export_reencode_with_subs",
                     {input_path, output_path, keep_segments.dump(), subtitle_path, resolution, format_hint});
}

}  // namespace quillcut::video_editor
