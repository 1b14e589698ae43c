/*
 * Declares the typed interface to the video script: one call that describes a file and three that
 * export the kept segments of it. Failures of any call come back in the `Result`.
 */
#pragma once

#include <cstdint>
#include <string>

#include "base/json.h"
#include "base/result.h"
#include "paths/paths.h"

namespace quillcut::video_editor {

// The numbers start at zero, so a default-constructed value is well defined.
struct VideoInfo {
  double duration = 0;
  // 64 bits wide, unlike the dimensions, so it can pass 4294967295.
  std::uint64_t size = 0;
  std::string format;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::string codec;
  double fps = 0;
};

Json to_json(const VideoInfo& info);

// "video_editor.py" functions. Keep segments pass through unexamined as compact JSON;
// the exports answer the path the script wrote.
Result<VideoInfo> get_video_info(const paths::Surroundings& from, const std::string& input_path);
// Takes neither a resolution nor a format hint, unlike the re-encoding exports.
Result<std::string> export_stream_copy(const paths::Surroundings& from, const std::string& input_path,
                                       const std::string& output_path, const Json& keep_segments);
Result<std::string> export_reencode(const paths::Surroundings& from, const std::string& input_path,
                                    const std::string& output_path, const Json& keep_segments,
                                    const std::string& resolution, const std::string& format_hint);
// Four of the parameters are plain strings of one type, so the compiler will not notice swapped
// arguments.
Result<std::string> export_reencode_with_subs(const paths::Surroundings& from, const std::string& input_path,
                                              const std::string& output_path, const Json& keep_segments,
                                              const std::string& subtitle_path, const std::string& resolution,
                                              const std::string& format_hint);

}  // namespace quillcut::video_editor
