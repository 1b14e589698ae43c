/*
 * Finds the project root, then runs the transcription script with the file, the model and perhaps
 * a language, and reads what it printed as a transcript.
 */
#include "processing/transcription.h"

#include "processing/script_runner.h"

namespace quillcut::transcription {

Result<TranscriptionResult> transcribe_audio(const paths::Surroundings& from, const std::string& file_path,
                                             const std::string& model_name,
                                             const std::optional<std::string>& language) {
  auto root = paths::project_root(from);
  if (!root) return std::move(root).take_error();
  std::vector<std::string> arguments{file_path, model_name};
  // The arguments are positional, so the language has to come last to be left out.
  if (language) arguments.push_back(*language);
  return read_output(run_script(from, root.value() / "transcribe.py", arguments, FailureReport::FullOutput),
                     read_transcription);
}

}  // namespace quillcut::transcription
