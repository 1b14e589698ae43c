/*
 * Runs the audio cleaning script's functions through the script runner, reading back an output
 * path or an availability flag.
 */
#include "processing/audio_cleaner.h"

#include "processing/script_results.h"
#include "processing/script_runner.h"

namespace quillcut::audio_cleaner {

constexpr const char* kScript = "audio_cleaner.py";

// The two paths are positional: the input comes first, then the output.
Result<std::string> clean_audio(const paths::Surroundings& from, const std::string& input_path,
                                const std::string& output_path) {
  return read_output(run_backend_function(from, kScript, "clean_audio", {input_path, output_path}), read_output_path);
}

Result<bool> is_deepfilter_available(const paths::Surroundings& from) {
  return read_output(run_backend_function(from, kScript, "is_deepfilter_available", {}), read_available);
}

}  // namespace quillcut::audio_cleaner
