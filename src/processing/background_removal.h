#pragma once

#include <string>

#include "base/result.h"
#include "paths/paths.h"

namespace quillcut::background_removal {

// "background_removal.py": asks the script every time; a failing check is an error, not false.
Result<bool> is_available(const paths::Surroundings& from);

// The replacement and its value pass through to the script unchanged; answers the path written.
Result<std::string> remove_background_on_export(const paths::Surroundings& from, const std::string& input_path,
                                                const std::string& output_path, const std::string& replacement,
                                                const std::string& replacement_value);

}  // namespace quillcut::background_removal
