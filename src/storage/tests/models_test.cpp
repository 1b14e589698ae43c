/*
 * Checks where the model cache is looked for, which models are listed from it and from the data
 * directory, and which of them may be deleted. The fixture builds a small cache of linked files
 * plus a models folder, with entries that must be left out. The tests list or delete through the
 * fixture's surroundings and compare names, sizes, kinds and error texts. Since gtest makes a new
 * fixture for each test, a deletion in one isn't seen by the next.
 */
#include "storage/models.h"

#include <gtest/gtest.h>

#include <map>

#include "paths/tests/fake_project.h"

namespace quillcut {
namespace {

namespace fs = std::filesystem;
using testing::FakeProject;

// HF_HOME comes first, then XDG_CACHE_HOME, then HOME. A relative HF_HOME is used as given, and
// with no variable at all the answer is a relative path instead of an error.
TEST(HubCache, FollowsTheCacheVariables) {
  const struct {
    std::map<std::string, std::string> variables;
    std::string expected;
  } cases[] = {
      {{{"HF_HOME", "rel/hf"}, {"XDG_CACHE_HOME", "/c"}, {"HOME", "/h"}}, "rel/hf/hub"},
      {{{"XDG_CACHE_HOME", "/c"}, {"HOME", "/h"}}, "/c/huggingface/hub"},
      {{{"HOME", "/h"}}, "/h/.cache/huggingface/hub"},
      {{}, ".cache/huggingface/hub"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    const paths::Surroundings from{.variable = [&](const char* name) -> std::optional<std::string> {
                                     const auto found = c.variables.find(name);
                                     return found == c.variables.end() ? std::nullopt : std::optional(found->second);
                                   },
                                   .executable = [] { return std::optional<fs::path>{}; }};
    EXPECT_EQ(models::hub_cache(from), c.expected);
  }
}

// A hub cache as the downloader leaves it: snapshot files are links to shared blobs.
class ModelInventory : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path hub = project_.temp().path() / "hf" / "hub";
    const fs::path small = hub / "models--Systran--faster-whisper-small";
    // The two blobs add up to the 1024 bytes expected for "small": 1000 for the model and 24 for
    // the configuration.
    temp().write(small / "blobs" / "aaa", std::string(1000, 'a'));
    temp().write(small / "blobs" / "bbb", std::string(24, 'b'));
    fs::create_directories(small / "snapshots" / "rev1" / "nested");
    // A relative link target is resolved from the folder holding the link, so the file one level
    // deeper needs one more "..".
    fs::create_symlink("../../blobs/aaa", small / "snapshots" / "rev1" / "model.bin");
    fs::create_symlink("../../../blobs/bbb", small / "snapshots" / "rev1" / "nested" / "config.json");
    // A link back up the tree: walking it naively never ends.
    fs::create_directory_symlink("../..", small / "snapshots" / "rev1" / "nested" / "loop");

    // Has blobs but an empty snapshots folder, and is still listed, with its 100 bytes.
    temp().write(hub / "models--Systran--faster-whisper-tiny" / "blobs" / "x", std::string(100, 'x'));
    fs::create_directories(hub / "models--Systran--faster-whisper-tiny" / "snapshots");
    // Must stay out of the list, as must upper.GGUF and notes.txt below: the ending .gguf is
    // matched in lower case.
    temp().write(hub / "models--openai--whisper-base" / "blobs" / "y", "y");

    temp().write(project_.data_dir() / "models" / "mistral.gguf", std::string(7, 'm'));
    temp().write(project_.data_dir() / "models" / "upper.GGUF", "u");
    temp().write(project_.data_dir() / "models" / "notes.txt", "n");
  }

  const testing::TempDir& temp() const { return project_.temp(); }

  // The inventory as JSON, or "error: " and the text.
  std::string listed() const {
    const auto models = models::list_models(project_.surroundings());
    return models ? models::to_json(models.value()).dump() : "error: " + models.error();
  }

  // "null" once deleted, or "error: " and the text.
  std::string deleted(const fs::path& path) const {
    const auto done = models::delete_model(project_.surroundings(), path);
    return done ? "null" : "error: " + done.error();
  }

  FakeProject project_;
};

TEST_F(ModelInventory, ListsRecognitionModelsThenLanguageModels) {
  auto inventory = models::list_models(project_.surroundings());
  ASSERT_TRUE(inventory) << inventory.error();
  // Keyed by name because the order in which a folder is walked isn't fixed; what is promised,
  // language models after recognition models, is checked through back() below.
  std::map<std::string, std::pair<std::uint64_t, std::string>> found;
  for (const auto& model : inventory.value()) found[model.name] = {model.size_bytes, model.kind};
  EXPECT_EQ(found, (std::map<std::string, std::pair<std::uint64_t, std::string>>{
                       {"small", {1024, "whisper"}}, {"tiny", {100, "whisper"}}, {"mistral.gguf", {7, "llm"}}}));
  EXPECT_EQ(inventory.value().back().name, "mistral.gguf");

  const std::string answer = listed();
  // Matched as text, so the order of the JSON keys is checked along with their values.
  EXPECT_NE(answer.find(R"({"name":"mistral.gguf","path":")" + (project_.data_dir() / "models" / "mistral.gguf").string() +
                        R"(","size_bytes":7,"kind":"llm"})"),
            std::string::npos)
      << answer;
}

TEST_F(ModelInventory, AnEmptyOrMissingCacheListsNothing) {
  // Points the cache at a folder that doesn't exist; with the models folder gone too, both sources
  // are missing, which is an empty list and no error.
  project_.set_variable("HF_HOME", (project_.temp().path() / "elsewhere").string());
  fs::remove_all(project_.data_dir() / "models");
  EXPECT_EQ(listed(), "[]");
  // With both variables gone the data directory can't be named at all, and that is an error,
  // unlike a folder that is merely absent.
  project_.set_variable("XDG_DATA_HOME", std::nullopt);
  project_.set_variable("HOME", std::nullopt);
  EXPECT_TRUE(listed().starts_with("error: No app data directory: "));
}

TEST_F(ModelInventory, DeletesAModelOnce) {
  const fs::path small = project_.temp().path() / "hf" / "hub" / "models--Systran--faster-whisper-small";
  EXPECT_EQ(deleted(small), "null");
  EXPECT_FALSE(fs::exists(small));
  EXPECT_TRUE(fs::exists(small.parent_path() / "models--Systran--faster-whisper-tiny"));
  // The path is gone by now, and that has its own message, apart from the refusal of paths that
  // exist but aren't listed.
  EXPECT_EQ(deleted(small), "error: Model path not found");

  const fs::path gguf = project_.data_dir() / "models" / "mistral.gguf";
  EXPECT_EQ(deleted(gguf), "null");
  EXPECT_FALSE(fs::exists(gguf));
  // Only the models the list shows: not their folder, a file inside one, a link to one, or anything else.
  const fs::path tiny = small.parent_path() / "models--Systran--faster-whisper-tiny";
  // The link leads to a listed model, yet the path given is not the listed one, so it is refused.
  fs::create_directory_symlink(tiny, project_.temp().path() / "link-to-tiny");
  for (const fs::path& other :
       {small.parent_path(), tiny / "snapshots", project_.temp().path() / "link-to-tiny", project_.data_dir()}) {
    SCOPED_TRACE(other.string());
    EXPECT_EQ(deleted(other),
              "error: Failed to delete model: " + other.string() + " is not one of the listed models");
    // exists() follows links, so for the link this also shows that the model behind it is still
    // there.
    EXPECT_TRUE(fs::exists(other));
  }
}

}  // namespace
}  // namespace quillcut
