#pragma once

#include "commands/command.h"
#include "paths/paths.h"

namespace quillcut {

// Every command the host answers; each resolves its paths and variables through `from` afresh.
Catalogue host_catalogue(const paths::Surroundings& from);

}  // namespace quillcut
