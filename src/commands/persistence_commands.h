#pragma once

#include "commands/command.h"
#include "paths/paths.h"

namespace quillcut {

// The inline commands that keep what the host stores for the interface: the autosave,
// the projects directory, the error log and the protection of secrets.
Catalogue persistence_commands(const paths::Surroundings& from);

}  // namespace quillcut
