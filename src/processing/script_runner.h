#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/json_fields.h"
#include "base/result.h"
#include "paths/paths.h"
#include "processing/child_process.h"

namespace quillcut {

// What a failing script's error text carries: its standard error alone, or (for the
// transcription) the exit status and both outputs.
enum class FailureReport { StandardError, FullOutput };

// Runs the project's Python interpreter on `script` with `arguments` (and secrets in `secrets`,
// which are set in its environment: the argument list is readable by every local user) and
// answers the JSON value it printed, or one of the error texts "Failed to run Python script: ",
// "Python script failed: " and "Failed to parse JSON: ". A failing script's answer is the last
// line of its standard error, its sentence; the whole standard error (a traceback) goes to the log.
Result<Json> run_script(const paths::Surroundings& from, const std::filesystem::path& script,
                        const std::vector<std::string>& arguments,
                        FailureReport report = FailureReport::StandardError, const Environment& secrets = {});

// Runs one function of a script in the project's "backend" folder: its first argument is the function name.
Result<Json> run_backend_function(const paths::Surroundings& from, const std::string& script_file,
                                  const std::string& function, std::vector<std::string> arguments,
                                  const Environment& secrets = {});

// Reads the script's JSON as its output record; a missing or mistyped field fails as a parse failure.
template <typename Read>
auto read_output(const Result<Json>& output, Read read) -> Result<decltype(read(output.value()))> {
  if (!output) return error(output.error());
  auto record = read_json(output.value(), read);
  if (!record) return error("Failed to parse JSON: " + record.error());
  return record;
}

}  // namespace quillcut
