/*
 * Exercises text decoding, whole-file reading and atomic replacement on real files in a temporary
 * folder. The write tests look at content, permissions and the number of folder entries, so a
 * leftover temporary file shows up as a wrong count.
 */
#include "base/text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/tests/temp_dir.h"

namespace quillcut {
namespace {

using testing::slurp;
using testing::TempDir;

// A byte-order mark is dropped only at the start: the one in the middle of a text must survive,
// and a text that is nothing but the mark becomes empty.
TEST(TextFile, DecodesAnyBytesAsUtf8) {
  const struct {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"plain", "plain"},
      {"\xEF\xBB\xBF{\"a\":1}", "{\"a\":1}"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"bad \xFF byte", "bad \xEF\xBF\xBD byte"},
      {"\xEF\xBB\xBF", ""},
      {"mid \xEF\xBB\xBF mark", "mid \xEF\xBB\xBF mark"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(decode_utf8_text(c.bytes), c.text);
  }
}

TEST(TextFile, ReadsFilesAndNamesTheFailure) {
  TempDir temp;
  EXPECT_EQ(read_text_file(temp.write("p.ruro", "\xEF\xBB\xBFhello")).value(), "hello");
  EXPECT_EQ(read_text_file(temp.path() / "missing.ruro").error(),
            "Failed to read " + (temp.path() / "missing.ruro").string() + ": No such file or directory");
}

TEST(TextFile, WritesByReplacingTheWholeFile) {
  TempDir temp;
  // The old content is longer than the new, so writing in place without truncating would leave a
  // visible tail.
  const auto target = temp.write("project.ruro", "old content that is longer");
  // 0640 differs from the 0600 that mkstemp gives, so the later check proves the mode was carried
  // over.
  chmod(target.c_str(), 0640);

  ASSERT_TRUE(write_file_atomically(target, "new"));
  EXPECT_EQ(slurp(target), "new");
  struct stat info {};
  stat(target.c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0640u) << "the file keeps its permissions";

  ASSERT_TRUE(write_file_atomically(temp.path() / "fresh.ruro", ""));
  EXPECT_EQ(slurp(temp.path() / "fresh.ruro"), "");

  // Only the two files: no temporary file is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.path()), {}), 2);
}

TEST(TextFile, FailedWriteLeavesTheOldContentAndNoTemporaryFile) {
  TempDir temp;
  const auto folder = temp.path() / "locked";
  const auto target = temp.write("locked/project.ruro", "kept");
  const auto missing = temp.path() / "no-such-folder" / "p.ruro";
  // With no parent folder the write fails when creating its temporary file.
  EXPECT_EQ(write_file_atomically(missing, "x").error(), "No such file or directory");

  // A target that is a folder cannot be replaced by a file.
  const auto folder_target = temp.path() / "locked" / "sub";
  // Here the temporary file can be created in `locked`, so the failure comes from the rename and
  // its cleanup is tested.
  std::filesystem::create_directories(folder_target / "inner");
  EXPECT_FALSE(write_file_atomically(folder_target, "x"));
  EXPECT_EQ(slurp(target), "kept");
  // The two entries are project.ruro and sub.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 2);
}

}  // namespace
}  // namespace quillcut
