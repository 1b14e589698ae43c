/*
 * Checks which calls from a page the policy lets through, by handing check_page_call a file scope,
 * a catalogue row and the call's arguments; no command is run. The fixture builds a scope from one
 * projects folder and one allowed file, and both tests put their questions to it. The first names
 * real commands and spells out their arguments, while the second takes the argument names from the
 * rows themselves. A permitted call gives a result that tests true, a refused one an error that
 * says what was denied.
 */
#include "commands/page_policy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/tests/temp_dir.h"
#include "commands/catalogue.h"

namespace quillcut {
namespace {

// The real catalogue, a projects folder, one file chosen in a dialog and one nobody chose.
class PagePolicy : public ::testing::Test {
 protected:
  // Members are initialised before this body runs, so scope and chosen are ready here. bashrc is
  // not allowed anywhere, which makes it the file nobody chose.
  PagePolicy() { scope.allow_file(chosen); }

  // A name the catalogue lacks is an error as well, with a text of its own, so a misspelt command
  // fails a case that expects a refusal instead of passing for one.
  Result<Done> check(std::string_view name, const Json& args) const {
    const auto row = std::find_if(catalogue.begin(), catalogue.end(), [&](const Command& c) { return c.name == name; });
    if (row == catalogue.end()) return error("the catalogue has no " + std::string(name));
    return check_page_call(scope, *row, args);
  }

  // Initialisation follows the order of declaration: temp must come first because the paths below
  // are built from it, and projects must precede scope, which takes it.
  testing::TempDir temp;
  const std::filesystem::path projects = temp.path() / "Projects";
  FileScope scope{{projects}};
  const std::string chosen = (temp.path() / "talk.srt").string();
  // Lies in the same folder as chosen, so allowing one file must not open its neighbours.
  const std::string bashrc = (temp.path() / ".bashrc").string();
  const Catalogue catalogue = host_catalogue(paths::process_surroundings());
};

TEST_F(PagePolicy, WritesOnlyWhereTheUserChoseAndReachesOnlyTheProviders) {
  const struct {
    const char* name;
    const char* command;
    Json args;
    // Empty when the call must be allowed; otherwise the text the error has to begin with, so
    // "Access denied: " alone leaves the rest open.
    std::string refusal;
  } cases[] = {
      {"captions to a chosen file", "save_captions", {{"content", "1"}, {"outputPath", chosen}}, ""},
      {"captions into the projects folder", "save_captions", {{"outputPath", (projects / "a.srt").string()}}, ""},
      {"captions onto a file nobody chose", "save_captions", {{"content", "x"}, {"outputPath", bashrc}},
       "Access denied: " + bashrc + " was not chosen in a file dialog"},
      {"an export to a file nobody chose", "export_reencode", {{"outputPath", bashrc}}, "Access denied: "},
      {"a copied export to a file nobody chose", "export_stream_copy", {{"outputPath", bashrc}}, "Access denied: "},
      {"an export with captions to a file nobody chose", "export_reencode_with_subs", {{"outputPath", bashrc}},
       "Access denied: "},
      {"cleaned audio to a file nobody chose", "clean_audio", {{"outputPath", "/tmp/x.wav"}}, "Access denied: "},
      {"background removal to a file nobody chose", "remove_background_on_export", {{"outputPath", "/tmp/x.mp4"}},
       "Access denied: "},
      {"a mistyped path is left to the command's own check", "save_captions", {{"outputPath", 3}}, ""},
      {"an export the user chose played", "open_with_default_app", {{"path", chosen}}, ""},
      {"a file nobody chose played", "open_with_default_app", {{"path", bashrc}}, "Access denied: "},
      {"a file nobody chose shown in its folder", "show_in_folder", {{"path", bashrc}}, "Access denied: "},
      {"a chosen project kept for the next start", "note_recent_project", {{"path", chosen}}, ""},
      {"a file nobody chose kept for the next start", "note_recent_project", {{"path", bashrc}}, "Access denied: "},
      {"Ollama at its own address", "list_ollama_models", {{"baseUrl", "http://localhost:11434/"}}, ""},
      {"Ollama at its default", "list_ollama_models", Json::object(), ""},
      {"OpenAI at its own address", "ai_complete", {{"baseUrl", "https://api.openai.com/v1"}}, ""},
      {"a completion sent elsewhere", "ai_complete", {{"baseUrl", "http://evil.example/v1"}},
       "Access denied: http://evil.example/v1 is not the address of an AI provider"},
      {"models listed elsewhere", "list_ollama_models", {{"baseUrl", "http://10.0.0.9:11434"}}, "Access denied: "},
      {"a command that writes nothing", "get_video_info", {{"outputPath", bashrc}}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto checked = check(c.command, c.args);
    if (c.refusal.empty()) {
      EXPECT_TRUE(checked) << checked.error();
    } else {
      // Ends the test if the call was allowed, since the next line reads the error.
      ASSERT_FALSE(checked);
      EXPECT_EQ(checked.error().substr(0, c.refusal.size()), c.refusal);
    }
  }
}

// Whatever a row declares is guarded under the argument it names, so a command added later is held
// to the policy by its row alone.
TEST_F(PagePolicy, GuardsWhatEachRowSaysItTouches) {
  Catalogue rows = catalogue;
  // Declares both kinds, so it is tried once for each; the argument not under test is then absent,
  // which must not cause a refusal.
  rows.push_back({"added_later", InlineCommand{}, Reach{.written_file = "target", .network_address = "endpoint"}});
  const struct {
    const char* touches;
    // A pointer to member picks the field of Reach to test, so one loop serves both kinds.
    std::optional<std::string> Reach::*argument;
    std::string allowed;
    std::string refused;
    std::string refusal;
  } kinds[] = {
      {"a written file", &Reach::written_file, chosen, bashrc,
       "Access denied: " + bashrc + " was not chosen in a file dialog"},
      {"a provider's address", &Reach::network_address, "https://api.anthropic.com/", "http://evil.example/v1",
       "Access denied: http://evil.example/v1 is not the address of an AI provider"},
  };
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.touches);
    // Without this flag the test would pass even if the loop skipped all the rows.
    bool guarded_one = false;
    for (const Command& command : rows) {
      // Reads as (command.reach).*(kind.argument): the name of the argument this row declares for
      // the kind, or nothing.
      const auto& key = command.reach.*kind.argument;
      if (!key) continue;
      SCOPED_TRACE(command.name);
      guarded_one = true;
      const auto allowed = check_page_call(scope, command, {{*key, kind.allowed}});
      EXPECT_TRUE(allowed) << allowed.error();
      const auto refused = check_page_call(scope, command, {{*key, kind.refused}});
      ASSERT_FALSE(refused);
      EXPECT_EQ(refused.error(), kind.refusal);
    }
    EXPECT_TRUE(guarded_one) << "no command declares " << kind.touches;
  }
}

}  // namespace
}  // namespace quillcut
