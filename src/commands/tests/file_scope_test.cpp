/*
 * Checks which paths a FileScope allows, given one root folder and one file allowed by itself.
 * None of the files is created, so a path is judged without having to exist.
 */
#include "commands/file_scope.h"

#include <gtest/gtest.h>

#include "base/tests/temp_dir.h"

namespace quillcut {
namespace {

using testing::TempDir;

TEST(FileScope, AllowsChosenFilesAndTheProjectsFolderOnly) {
  TempDir temp;
  const auto projects = temp.path() / "Projects";
  std::filesystem::create_directories(projects);
  std::filesystem::create_directories(temp.path() / "elsewhere");
  // The link lies inside Projects but leads out of it, so escape/secret.txt looks allowed by its
  // spelling and is refused only when the link is followed.
  std::filesystem::create_symlink(temp.path() / "elsewhere", projects / "escape");
  FileScope scope({projects});
  scope.allow_file(temp.path() / "chosen" / "talk.ruro");

  const struct {
    std::filesystem::path path;
    bool allowed;
  } cases[] = {
      {temp.path() / "chosen" / "talk.ruro", true},
      {temp.path() / "chosen" / "." / "talk.ruro", true},
      {temp.path() / "chosen" / "other.ruro", false},
      {projects / "new.ruro", true},
      {projects / "sub" / "deep.ruro", true},
      {projects / ".." / "secret.txt", false},
      {projects / "escape" / "secret.txt", false},
      {projects, false},
      {"Projects/new.ruro", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(scope.allows(c.path), c.allowed);
  }
}

}  // namespace
}  // namespace quillcut
