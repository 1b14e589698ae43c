/*
 * Runs the background removal script's functions through the script runner, reading back an
 * availability flag or the path of the output.
 */
#include "processing/background_removal.h"

#include "processing/script_results.h"
#include "processing/script_runner.h"

namespace quillcut::background_removal {

constexpr const char* kScript = "background_removal.py";

Result<bool> is_available(const paths::Surroundings& from) {
  return read_output(run_backend_function(from, kScript, "is_available", {}), read_available);
}

// The four arguments are positional, and all are strings, so the compiler would not notice two of
// them being swapped.
Result<std::string> remove_background_on_export(const paths::Surroundings& from, const std::string& input_path,
                                                const std::string& output_path, const std::string& replacement,
                                                const std::string& replacement_value) {
  return read_output(run_backend_function(from, kScript, "remove_background_on_export",
                                          {input_path, output_path, replacement, replacement_value}),
                     read_output_path);
}

}  // namespace quillcut::background_removal
