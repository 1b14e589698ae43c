#pragma once

#include "commands/command.h"
#include "paths/paths.h"

namespace quillcut {

// The asynchronous commands: model provisioning, transcription, and the media, caption and
// AI commands that each run one processing script function on a worker.
Catalogue script_commands(const paths::Surroundings& from);

}  // namespace quillcut
