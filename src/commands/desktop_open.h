#pragma once

#include <filesystem>

#include "base/result.h"
#include "commands/command.h"
#include "paths/paths.h"

namespace quillcut::desktop_open {

// Shows the file selected in the desktop's file manager (the FileManager1 interface on the
// session bus); without one, opens its folder as the desktop opens folders.
Result<Done> show_in_folder(const paths::Surroundings& from, const std::filesystem::path& file);

// Opens the file with the desktop's default application for its type.
Result<Done> open_with_default_app(const paths::Surroundings& from, const std::filesystem::path& file);

// "show_in_folder" and "open_with_default_app", each taking `path`.
Catalogue desktop_commands(const paths::Surroundings& from);

}  // namespace quillcut::desktop_open
