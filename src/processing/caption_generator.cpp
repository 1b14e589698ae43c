/*
 * Turns caption requests into text arguments for the caption script and reads back the captions or
 * the path they were saved to. The three generators share caption_arguments, which serializes the
 * request, and generate, which runs the named script function. A serialization failure travels
 * between them as a Result, so it reaches the caller without the script being started.
 */
#include "processing/caption_generator.h"

#include <limits>

#include "base/json_fields.h"
#include "processing/script_results.h"
#include "processing/script_runner.h"

namespace quillcut::caption_generator {
namespace {

constexpr const char* kScript = "caption_generator.py";

std::string read_content(const Json& record) { return field(record, "content", as_text); }

// The caption script's leading arguments: words, deleted indices ("null" when not given), line length.
Result<std::vector<std::string>> caption_arguments(const CaptionRequest& request) {
  auto words = compact_json(to_json(request.words));
  if (!words) return error("Failed to serialize words: " + words.error());
  std::string deleted = "null";
  // A list that was given is serialized even when it is empty, so only an absent one is sent as
  // "null".
  if (request.deleted_indices) {
    auto indices = compact_json(Json(*request.deleted_indices));
    if (!indices) return error("Failed to serialize deleted indices: " + indices.error());
    deleted = std::move(indices).value();
  }
  return std::vector<std::string>{std::move(words).value(), std::move(deleted), std::to_string(request.words_per_line)};
}

// Takes the arguments as a Result so that callers can pass on caption_arguments directly; an error
// in it is returned before anything runs.
Result<std::string> generate(const paths::Surroundings& from, const char* function,
                             Result<std::vector<std::string>> arguments) {
  if (!arguments) return std::move(arguments).take_error();
  return read_output(run_backend_function(from, kScript, function, std::move(arguments).value()), read_content);
}

}  // namespace

CaptionStyle read_caption_style(const Json& value) {
  return CaptionStyle{
      .font_name = optional_field(value, "font_name", as_text),
      .font_size = optional_field(value, "font_size",
                                  [](const Json& v) {
                                    // The limit handed to as_unsigned is the largest value this
                                    // cast can hold.
                                    return static_cast<std::uint32_t>(
                                        as_unsigned(v, std::numeric_limits<std::uint32_t>::max()));
                                  }),
      .font_color = optional_field(value, "font_color", as_text),
      .bold = optional_field(value, "bold", as_flag),
  };
}

// All four keys are written every time, with null for a setting that is not given, rather than
// leaving the key out.
Json to_json(const CaptionStyle& style) {
  const auto or_json_null = [](const auto& optional) { return optional ? Json(*optional) : Json(nullptr); };
  return {{"font_name", or_json_null(style.font_name)},
          {"font_size", or_json_null(style.font_size)},
          {"font_color", or_json_null(style.font_color)},
          {"bold", or_json_null(style.bold)}};
}

Result<std::string> generate_srt(const paths::Surroundings& from, const CaptionRequest& request) {
  return generate(from, "generate_srt", caption_arguments(request));
}

Result<std::string> generate_vtt(const paths::Surroundings& from, const CaptionRequest& request) {
  return generate(from, "generate_vtt", caption_arguments(request));
}

Result<std::string> generate_ass(const paths::Surroundings& from, const CaptionRequest& request,
                                 const std::optional<CaptionStyle>& style) {
  auto arguments = caption_arguments(request);
  // When the arguments already failed, neither branch runs and generate returns that first error.
  if (arguments && style) {
    auto written = compact_json(to_json(*style));
    if (!written) return error("Failed to serialize style: " + written.error());
    arguments.value().push_back(std::move(written).value());
  } else if (arguments) {
    // The style keeps its place as the fourth argument even when there is none.
    arguments.value().push_back("null");
  }
  return generate(from, "generate_ass", std::move(arguments));
}

// Takes finished caption text rather than a request, so nothing is serialized here, and the answer
// is a path instead of content.
Result<std::string> save_captions(const paths::Surroundings& from, const std::string& content,
                                  const std::string& output_path) {
  return read_output(run_backend_function(from, kScript, "save_captions", {content, output_path}), read_output_path);
}

}  // namespace quillcut::caption_generator
