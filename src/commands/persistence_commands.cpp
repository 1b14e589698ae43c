/*
 * Builds the catalogue rows for the autosave, recent projects, the error log, the projects
 * directory and text protection. Each handler keeps its own copy of what it needs from `from`, so
 * the catalogue does not depend on the caller's object. A handler reads its arguments, calls the
 * storage layer and turns the result into an answer, with a failure passed on as the error.
 */
#include "commands/persistence_commands.h"

#include <cstdint>
#include <memory>
#include <system_error>

#include "storage/autosave.h"
#include "commands/command_forms.h"
#include "storage/key_store.h"
#include "storage/recent_projects.h"
#include "base/log.h"
#include "base/text_file.h"

namespace quillcut {
namespace {

Answer made_projects_directory(const paths::Surroundings& from) {
  auto located = paths::projects_directory(from);
  if (!located) return std::move(located).take_error();
  const std::filesystem::path& projects = located.value();
  std::error_code failed;
  // A directory that already exists is no error here, so the command can be called again and
  // again.
  std::filesystem::create_directories(projects, failed);
  if (failed) return error("Failed to create Projects directory: " + failed.message());
  // JSON text must be UTF-8, while a path may hold other bytes, hence the lossy conversion.
  return Json(utf8_lossy(projects.native()));
}

// For File > Open Recent: each project with whether it is still there.
Json recent_list(const std::vector<std::string>& paths) {
  Json list = Json::array();
  for (const std::string& path : paths) {
    // The error code keeps a path that cannot be examined from throwing; it is listed with
    // `exists` false, and the rest of the list still comes out.
    std::error_code ignored;
    list.push_back({{"path", path}, {"exists", std::filesystem::is_regular_file(path, ignored)}});
  }
  return list;
}

}  // namespace

Catalogue persistence_commands(const paths::Surroundings& from) {
  return {
      {"log_error", inline_command([](const Args& args) -> Answer {
         const std::string message = take(args.text("message"));
         const std::string stack = take(args.text("stack"));
         const std::string component_stack = take(args.text("componentStack"));
         log_record(LogLevel::Error,
                    "[Frontend Error] " + message + " \u2014 Stack: " + stack + " \u2014 Component: " + component_stack);
         return Json(nullptr);
       })},
      // A whole text, or a piece of one when `piece` or `more` is given.
      {"write_autosave", inline_command([from, pieces = std::make_shared<autosave::Pieces>()](const Args& args) {
         const std::string data = take(args.text("data"));
         // Without `piece` and `more` this is piece 0 with nothing to follow, so a whole text
         // takes the same way as a piece.
         const std::uint32_t piece = take(args.optional_u32("piece")).value_or(0);
         const bool more = take(args.optional_flag("more")).value_or(false);
         // Copies of this handler share one `pieces`, which lasts between calls; that is what lets
         // a later call continue an earlier one.
         return answer(pieces->add(from, piece, more, data));
       })},
      {"read_autosave", inline_command([from](const Args&) -> Answer {
         auto text = autosave::read(from);
         if (!text) return std::move(text).take_error();
         // No autosave is an answer of null, distinct from a failed read, which is an error.
         return text.value() ? Json(*text.value()) : Json(nullptr);
       })},
      {"delete_autosave", inline_command([from](const Args&) { return answer(autosave::remove(from)); })},
      {"recent_projects", inline_command([from](const Args&) { return Answer(recent_list(recent_projects::read(from))); })},
      {"note_recent_project", inline_command([from](const Args& args) -> Answer {
         auto noted = recent_projects::note(from, take(args.text("path")));
         if (!noted) return std::move(noted).take_error();
         // Answers the updated list, in the same form as `recent_projects`.
         return recent_list(noted.value());
       }),
       // The page may read a recent project again at the next start.
       Reach::writes_file("path")},
      {"get_projects_directory", inline_command([from](const Args&) { return made_projects_directory(from); })},
      {"encrypt_string", inline_command([from](const Args& args) -> Answer {
         const std::string data = take(args.text("data"));
         auto key = obtain_protection_key(from);
         if (!key) return error("Failed to obtain the protection key: " + key.error());
         return answer(protect(key.value(), data));
       })},
      {"decrypt_string", inline_command([from](const Args& args) {
         // The stored keys are handed over as a function, so they are read only if `unprotect`
         // calls it.
         return answer(unprotect(take(args.text("encrypted")), [&from] { return stored_protection_keys(from); }));
       })},
  };
}

}  // namespace quillcut
