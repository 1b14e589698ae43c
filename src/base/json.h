#pragma once

#include <nlohmann/json.hpp>

namespace quillcut {

// Keeps object members in insertion order, so records answer with their fields in order.
using Json = nlohmann::ordered_json;

}  // namespace quillcut
