/*
 * Gathers the host's commands into one list: two rows of its own, then those of three other
 * modules. Dispatcher takes the first row whose name matches, so an earlier row would win over a
 * later duplicate.
 */
#include "commands/catalogue.h"

#include "base/identity.h"
#include "commands/command_forms.h"
#include "commands/desktop_open.h"
#include "commands/persistence_commands.h"
#include "commands/script_commands.h"

namespace quillcut {

Catalogue host_catalogue(const paths::Surroundings& from) {
  Catalogue catalogue = {
      {"get_backend_url", inline_command([from](const Args&) { return answer(paths::service_address(from)); })},
      // The token every request to the service must carry; null when none was given.
      {"get_service_token", InlineCommand{[from](const Args&) -> Answer {
         const auto token = from.variable(kServiceTokenVariable);
         // An unset and an empty variable give the same null.
         return token && !token->empty() ? Json(*token) : Json(nullptr);
       }}},
  };
  append(catalogue, persistence_commands(from));
  append(catalogue, script_commands(from));
  append(catalogue, desktop_open::desktop_commands(from));
  return catalogue;
}

}  // namespace quillcut
