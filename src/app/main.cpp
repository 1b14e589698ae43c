/*
 * Reads the command line and either runs a single command without a window or collects the options
 * for the desktop application.
 */
#include <cstdio>
#include <cstring>
#include <string>

#include "app/desktop_app.h"
#include "base/identity.h"
#include "commands/command_line.h"

namespace {

constexpr const char* kUsage =
    "Usage: quillcut [--automation] [FILE]\n"
    "       quillcut --command NAME [JSON-ARGS]\n";

}  // namespace

int main(int argc, char** argv) {
  quillcut::AppOptions options;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--command") == 0) {
      if (i + 1 >= argc) {
        std::fputs(kUsage, stderr);
        return 2;
      }
      // Ends the scan at once: arguments after the JSON are not read, and missing JSON stands for
      // an empty object.
      return quillcut::run_command_line(argv[i + 1], i + 2 < argc ? argv[i + 2] : "{}");
    }
    // The first argument without a leading dash becomes the file to open; later ones are ignored.
    if (std::strcmp(argv[i], "--automation") == 0) options.automation = true;
    else if (argv[i][0] != '-' && options.open_file.empty()) options.open_file = argv[i];
    if (std::strcmp(argv[i], "--help") == 0) {
      std::printf("%s %s\n%s", quillcut::kDescription, quillcut::kVersion, kUsage);
      return 0;
    }
  }
  return quillcut::run_desktop_app(argc, argv, options);
}
