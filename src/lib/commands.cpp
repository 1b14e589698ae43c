/*
 * Builds a catalogue with one inline command that ignores its arguments and answers the fixed
 * backend URL.
 */
#include "lib/commands.h"

#include "lib/identity.h"

namespace quillcut {

Catalogue host_catalogue() {
  return {
      {"get_backend_url", InlineCommand{[](const Args&) -> Answer { return Json(std::string(kBackendUrl)); }}},
  };
}

}  // namespace quillcut
