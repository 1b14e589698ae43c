/*
 * Checks the rule applied to a page's calls before a command runs: an output path, or a file to
 * open or remember, must lie in the file scope, and a base URL must belong to a known AI provider.
 * Each row gives a command, its arguments and the start of the expected refusal. The scope is
 * shared by the rows and holds one projects folder and one chosen file.
 */
#include "commands/page_policy.h"

#include <gtest/gtest.h>

#include "base/tests/temp_dir.h"

namespace quillcut {
namespace {

TEST(PagePolicy, WritesOnlyWhereTheUserChoseAndReachesOnlyTheProviders) {
  testing::TempDir temp;
  const auto projects = temp.path() / "Projects";
  FileScope scope({projects});
  const auto chosen = (temp.path() / "talk.srt").string();
  scope.allow_file(chosen);
  // Lies beside the chosen file, so choosing one file must not open up its folder.
  const std::string bashrc = (temp.path() / ".bashrc").string();

  // The command decides which keys are checked: the same unchosen outputPath is refused for
  // export_reencode and passes for get_video_info. A key that is missing or of the wrong type
  // passes too, which leaves the error to the command's own argument check.
  const struct {
    const char* name;
    const char* command;
    Json args;
    std::string refusal;
  } cases[] = {
      {"captions to a chosen file", "save_captions", {{"content", "1"}, {"outputPath", chosen}}, ""},
      {"captions into the projects folder", "save_captions", {{"outputPath", (projects / "a.srt").string()}}, ""},
      {"captions onto a file nobody chose", "save_captions", {{"content", "x"}, {"outputPath", bashrc}},
       "Access denied: " + bashrc + " was not chosen in a file dialog"},
      {"an export to a file nobody chose", "export_reencode", {{"outputPath", bashrc}}, "Access denied: "},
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
    const auto checked = check_page_call(scope, c.command, c.args);
    // A row without a refusal text expects the call to pass.
    if (c.refusal.empty()) {
      EXPECT_TRUE(checked) << checked.error();
    } else {
      ASSERT_FALSE(checked);
      // Only the start is compared, so a row may give the full message or just "Access denied: ".
      EXPECT_EQ(checked.error().substr(0, c.refusal.size()), c.refusal);
    }
  }
}

}  // namespace
}  // namespace quillcut
