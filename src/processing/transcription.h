#pragma once

#include <optional>
#include <string>

#include "base/result.h"
#include "paths/paths.h"
#include "processing/transcript.h"

namespace quillcut::transcription {

// Runs "transcribe.py" from the project root itself on a media file; `language` is passed
// only when given. A failing script's error carries its exit status and both outputs.
Result<TranscriptionResult> transcribe_audio(const paths::Surroundings& from, const std::string& file_path,
                                             const std::string& model_name,
                                             const std::optional<std::string>& language);

}  // namespace quillcut::transcription
