/*
 * Checks how the application data directory is chosen from a fake environment, with a table of
 * variables and the directory expected for each. No real variable is read, so the results don't
 * depend on the machine.
 */
#include "storage/app_data.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

namespace quillcut {
namespace {

TEST(AppDataDir, FollowsTheXdgDataHome) {
  // A relative XDG_DATA_HOME counts as unset, so HOME decides; with neither variable the lookup
  // fails, which the table spells "error".
  const struct {
    std::map<std::string, std::string> variables;
    std::string expected;
  } cases[] = {
      {{{"XDG_DATA_HOME", "/data"}, {"HOME", "/home/u"}}, "/data/com.quillcut.app"},
      {{{"XDG_DATA_HOME", "relative"}, {"HOME", "/home/u"}}, "/home/u/.local/share/com.quillcut.app"},
      {{{"HOME", "/home/u"}}, "/home/u/.local/share/com.quillcut.app"},
      {{}, "error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    const paths::Surroundings from{
        .variable = [&](const char* name) -> std::optional<std::string> {
          auto found = c.variables.find(name);
          return found == c.variables.end() ? std::nullopt : std::optional(found->second);
        },
        .executable = [] { return std::optional<std::filesystem::path>{}; }};
    const auto dir = app_data_dir(from);
    EXPECT_EQ(dir ? dir.value().string() : "error", c.expected);
  }
}

}  // namespace
}  // namespace quillcut
