/*
 * Serializes a transcription to compact JSON, passes it to the Python backend as a command-line
 * argument and reads the answer back with speakers kept.
 */
#include "processing/diarization.h"

#include "processing/script_runner.h"

namespace quillcut::diarization {

Result<TranscriptionResult> diarize_and_label(const paths::Surroundings& from, const Request& request) {
  auto transcription = compact_json(to_json(request.transcription));
  if (!transcription) return error("Failed to serialize transcription: " + transcription.error());
  // The script's arguments are positional, so an absent speaker count is sent as "null" to keep
  // the flag after it in place.
  return read_output(
      run_backend_function(from, "diarization.py", "diarize_and_label",
                           {transcription.value(), request.audio_path, or_null(request.hf_token),
                            request.num_speakers ? std::to_string(*request.num_speakers) : "null",
                            request.use_gpu ? "true" : "false"}),
      [](const Json& v) { return read_transcription(v, Speakers::Kept); });
}

}  // namespace quillcut::diarization
