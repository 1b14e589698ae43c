#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/result.h"
#include "processing/transcript.h"
#include "paths/paths.h"

namespace quillcut::diarization {

struct Request {
  TranscriptionResult transcription;
  std::string audio_path;
  std::optional<std::string> hf_token;
  std::optional<std::uint32_t> num_speakers;
  bool use_gpu = true;
};

// "diarization.py": labels the transcript's words with speakers and answers the script's
// transcript whole, speakers included.
Result<TranscriptionResult> diarize_and_label(const paths::Surroundings& from, const Request& request);

}  // namespace quillcut::diarization
