#pragma once

#include <string>

#include "base/result.h"
#include "paths/paths.h"

namespace quillcut::audio_cleaner {

// "audio_cleaner.py": noise removal of a media file's audio, answering the path written.
Result<std::string> clean_audio(const paths::Surroundings& from, const std::string& input_path,
                                const std::string& output_path);

// Asks the script every time; a failing check is an error, not false.
Result<bool> is_deepfilter_available(const paths::Surroundings& from);

}  // namespace quillcut::audio_cleaner
