#pragma once

#include <string>

#include "base/json_fields.h"

namespace quillcut {

// The one-field results of the scripts. Those that write a file answer its `output_path`.
inline std::string read_output_path(const Json& record) { return field(record, "output_path", as_text); }

// The one-field result of the availability checks: `available`.
inline bool read_available(const Json& record) { return field(record, "available", as_flag); }

}  // namespace quillcut
