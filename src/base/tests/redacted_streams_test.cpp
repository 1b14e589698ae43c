#include "base/redacted_streams.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace quillcut {
namespace {

// Everything read from `fd` until every writer has closed it.
std::string read_to_end(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) != 0;) {
    if (got > 0) text.append(buffer, static_cast<std::size_t>(got));
    else if (errno != EINTR) break;
  }
  return text;
}

// A process redacts its streams, then writes on both, and so does a shell it starts; a line without
// its end yet is written in two pieces. What reaches the streams it was given shows no token.
TEST(RedactedStreams, HideTheTokenInWhatTheProcessAndItsChildrenWrite) {
  int captured[2];
  ASSERT_EQ(pipe(captured), 0);
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    dup2(captured[1], STDOUT_FILENO);
    dup2(captured[1], STDERR_FILENO);
    close(captured[0]);
    close(captured[1]);
    redact_standard_streams();
    std::printf("own /file?path=a&tok");
    std::fflush(stdout);
    std::printf("en=first\n");
    std::fflush(stdout);
    std::fprintf(stderr, "error /file?token=second&path=a\n");
    const int status = std::system("echo 'child /waveform?path=b&token=third' >&2; printf 'unended ?token=fourth'");
    _exit(status == 0 ? 0 : 1);
  }
  close(captured[1]);
  const std::string shown = read_to_end(captured[0]);
  close(captured[0]);
  int status = 0;
  ASSERT_EQ(waitpid(writer, &status, 0), writer);
  EXPECT_EQ(status, 0);
  for (const char* token : {"first", "second", "third", "fourth"}) EXPECT_EQ(shown.find(token), std::string::npos) << shown;
  for (const char* line : {"own /file?path=a&token=[redacted]\n", "error /file?token=[redacted]&path=a\n",
                           "child /waveform?path=b&token=[redacted]\n", "unended ?token=[redacted]"}) {
    EXPECT_NE(shown.find(line), std::string::npos) << shown;
  }
}

}  // namespace
}  // namespace quillcut
