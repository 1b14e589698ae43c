/*
 * Runs the model commands through the real catalogue, checking the listing's exact JSON and the
 * refusal of a path that is not text.
 */
#include <gtest/gtest.h>

#include "commands/tests/command_harness.h"

namespace quillcut {
namespace {

using testing::FakeProject;

TEST(ModelCommands, AnswerTheInventoryAndRefuseAPathThatIsNoText) {
  FakeProject project;
  // Seven bytes are written so that size_bytes must come out as 7.
  project.temp().write(project.data_dir() / "models" / "mistral.gguf", std::string(7, 'm'));
  EXPECT_EQ(call(project, "list_models", Json::object()),
            R"([{"name":"mistral.gguf","path":")" + (project.data_dir() / "models" / "mistral.gguf").string() +
                R"(","size_bytes":7,"kind":"llm"}])");
  EXPECT_EQ(call(project, "delete_model", {{"path", 5}}),
            "error: invalid args `path` for command `delete_model`: invalid type: integer `5`, expected a string");
}

}  // namespace
}  // namespace quillcut
