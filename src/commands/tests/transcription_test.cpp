/*
 * Runs the transcribe_audio command against fake Python scripts that print chosen output, and
 * compares its whole reply as text. Each case builds a fresh FakeProject, writes its
 * transcribe.py, and only then makes the call, so no case sees another's files. Successful output
 * comes back as a trimmed JSON record, and a failure as text starting with "error: ".
 */
#include "processing/transcription.h"

#include <gtest/gtest.h>

#include "commands/tests/command_harness.h"

namespace quillcut {
namespace {

using testing::FakeProject;

// Carries more than the reply keeps: "duration", both "speaker" fields and "seek" must be dropped.
// "language" comes first here but last in the reply, and the integer start 0 must come back as
// 0.0.
constexpr const char* kTranscript = R"({"language": "en", "duration": 2.5,
  "words": [{"word": " Hi", "start": 0, "end": 0.5, "confidence": 0.9, "speaker": "A"}],
  "segments": [{"id": 0, "start": 0, "end": 0.5, "text": " Hi", "speaker": "A", "seek": 0,
                "words": [{"word": " Hi", "start": 0, "end": 0.5, "confidence": 0.9}]}]})";

TEST(TranscribeAudio, RunsTheRootScriptAndAnswersTheRecordInOrder) {
  const struct {
    const char* name;
    Json args;
    // The list the script must receive after its own path. A null language adds no third argument,
    // just as when the field is absent.
    Json arguments;
  } cases[] = {
      {"without language", {{"filePath", "/m/a b.mp4"}, {"modelName", "base"}}, {"/m/a b.mp4", "base"}},
      {"with language null", {{"filePath", "/m.mp4"}, {"modelName", "base"}, {"language", nullptr}},
       {"/m.mp4", "base"}},
      {"with a language", {{"filePath", "/m.mp4"}, {"modelName", "tiny"}, {"language", "de"}},
       {"/m.mp4", "tiny", "de"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeProject project;
    // The script sits directly in the root, not under "backend". Python's triple quotes let the
    // transcript keep its line breaks and double quotes.
    project.script("transcribe.py", std::string("print('''") + kTranscript + "''')");
    EXPECT_EQ(call(project, "transcribe_audio", c.args),
              R"({"words":[{"word":" Hi","start":0.0,"end":0.5,"confidence":0.9}],)"
              R"("segments":[{"id":0,"start":0.0,"end":0.5,"text":" Hi",)"
              R"("words":[{"word":" Hi","start":0.0,"end":0.5,"confidence":0.9}]}],"language":"en"})");
    // Read after the call, since the script records its arguments when it runs. "/m/a b.mp4" must
    // arrive as one argument despite its space.
    EXPECT_EQ(project.arguments(), c.arguments);
  }
}

// Empty lists are the one success here, marking where a result ends and an error begins.
TEST(TranscribeAudio, Failures) {
  const struct {
    const char* name;
    std::string body;
    std::string expected;
  } cases[] = {
      {"empty lists are a result", "print('{\"words\": [], \"segments\": [], \"language\": \"fr\"}')",
       R"({"words":[],"segments":[],"language":"fr"})"},
      {"no language", "print('{\"words\": [], \"segments\": []}')",
       "error: Failed to parse JSON: missing field `language`"},
      {"a word without its confidence",
       "print('{\"words\": [{\"word\": \"a\", \"start\": 0, \"end\": 1}], \"segments\": [], \"language\": \"en\"}')",
       "error: Failed to parse JSON: field `words`: missing field `confidence`"},
      {"exit 1 after partial output", "sys.stdout.write('{\"words\": ['); sys.stderr.write('CUDA error\\n'); sys.exit(1)",
       "error: Python script failed: exit status: 1\nStdout: {\"words\": [\nStderr: CUDA error\n"},
      {"killed by a signal", "import signal; print('half'); sys.stdout.flush(); os.kill(os.getpid(), signal.SIGKILL)",
       "error: Python script failed: signal: 9 (SIGKILL)\nStdout: half\n\nStderr: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeProject project;
    // The bodies use sys and os without importing them because the script's preamble does. The
    // killed case flushes first, as SIGKILL would discard Python's buffered "half"; its newline
    // plus the message's own gives the blank line before "Stderr".
    project.script("transcribe.py", c.body);
    EXPECT_EQ(call(project, "transcribe_audio", {{"filePath", "/m.mp4"}, {"modelName", "base"}}), c.expected);
  }
}

}  // namespace
}  // namespace quillcut
