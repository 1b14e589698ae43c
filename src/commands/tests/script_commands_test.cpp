/*
 * Tests the commands that leave their work to a Python script, with a fake script in place of the
 * real one. A table gives, for each call, what the script prints, which arguments it should
 * receive and what the command should answer; one test runs each row in a project of its own. This
 * covers both directions: the page's arguments checked and encoded for the script, and the
 * script's printed JSON read back into a fixed shape. The remaining tests look at the API key's
 * way through the environment, a script that fails, and how a number is written as decimal text.
 */
#include <gtest/gtest.h>

#include "commands/script_arguments.h"
#include "commands/tests/command_harness.h"

namespace quillcut {
namespace {

using testing::FakeProject;

// The end is the integer 1 here but 1.0 in the texts below, because a word is read into a record
// and written anew, not passed through. These four values must stay above kCases, which copies
// them while it is initialised: within one source file, such objects are initialised in the order
// they are defined.
const Json kWord = {{"word", "hi"}, {"start", 0.5}, {"end", 1}, {"confidence", 0.9}};
// What a script receives for a list holding just kWord. Arguments are compared as text, so the
// order of the fields matters as much as their values.
const std::string kWordJson = R"([{"word":"hi","start":0.5,"end":1.0,"confidence":0.9}])";
// The inner braces around kWord make a list with one word in it, not the word itself.
const Json kTranscript = {{"words", {kWord}}, {"segments", Json::array()}, {"language", "en"}};
// What kTranscript becomes once read and written again. It serves as the expected argument of the
// diarization rows, and also as the expected answer of the row whose script prints the transcript
// straight back.
const std::string kTranscriptJson = R"({"words":[{"word":"hi","start":0.5,"end":1.0,"confidence":0.9}],)"
                                    R"("segments":[],"language":"en"})";

// The rows of kCases fill these fields by position, so a field added or moved here means changing
// all the rows as well.
struct Case {
  const char* name;
  const char* command;
  // Keys as the page spells them. For an optional key, null counts as left out: useGpu then
  // becomes "true" and wordsPerLine "8". keepSegments goes on as compact JSON instead, so a null
  // there reaches the script as "null". A missing required key, or a value of the wrong kind such
  // as 1.5 speakers or a line length of -1, ends the call before the script starts.
  Json args;
  const char* script;      // under the project root
  // Fields the record does not know are dropped, like the "x" in the first row, while a missing
  // one makes the whole answer an error that names it. Inside a list the error also names the
  // list: "field `models`: missing field `size_bytes`".
  std::string prints;      // the fake script's standard output
  // First the function to call in the script, then its arguments by position, all of them texts.
  // An optional value left out still takes its place, as "null" or a default, or those after it
  // would shift: ai_complete with only a prompt and a provider gives "complete", the two texts,
  // "null" three times and "0.3". The function need not be named after the command, as "complete"
  // and "is_available" show.
  Json arguments;          // what the script received after its path; null when it must not run
  // Compared character by character, so field order and number form count: in the first row fps is
  // printed as 25 and answered as 25.0, while size stays 10. Optional fields differ as well: a
  // word without a speaker is written without that field, but an absent reason is written as null.
  // Commands whose script prints an output_path answer with that path alone, not with the record
  // around it.
  std::string answer;
};

// Each command's script, function, argument encoding and answer shape.
const Case kCases[] = {
    {"video info in record order, extra fields dropped", "get_video_info", {{"inputPath", "/v.mp4"}},
     "backend/video_editor.py",
     R"({"fps": 25, "codec": "h264", "height": 720, "width": 1280, "format": "mp4", "size": 10, "duration": 2.5, "x": 1})",
     {"get_video_info", "/v.mp4"},
     R"({"duration":2.5,"size":10,"format":"mp4","width":1280,"height":720,"codec":"h264","fps":25.0})"},
    {"video info without fps", "get_video_info", {{"inputPath", "/v.mp4"}}, "backend/video_editor.py",
     R"({"duration": 2.5, "size": 10, "format": "mp4", "width": 1, "height": 1, "codec": "h264"})",
     {"get_video_info", "/v.mp4"}, "error: Failed to parse JSON: missing field `fps`"},
    {"stream copy with keep segments as compact JSON", "export_stream_copy",
     {{"inputPath", "/in.mp4"}, {"outputPath", "/out.mp4"},
      {"keepSegments", {{{"start", 0}, {"end", 1.5}}, {{"start", 3}, {"end", 4}}}}},
     "backend/video_editor.py", R"({"output_path": "/out.mp4"})",
     {"export_stream_copy", "/in.mp4", "/out.mp4", R"([{"start":0,"end":1.5},{"start":3,"end":4}])"}, "\"/out.mp4\""},
    {"re-encode", "export_reencode",
     {{"inputPath", "/in.mp4"}, {"outputPath", "/o.webm"}, {"keepSegments", Json::array()}, {"resolution", "720p"},
      {"formatHint", ""}},
     "backend/video_editor.py", R"({"output_path": "/o.webm"})",
     {"export_reencode", "/in.mp4", "/o.webm", "[]", "720p", ""}, "\"/o.webm\""},
    {"re-encode with subtitles", "export_reencode_with_subs",
     {{"inputPath", "i"}, {"outputPath", "o"}, {"keepSegments", nullptr}, {"subtitlePath", "s.srt"},
      {"resolution", "1080p"}, {"formatHint", "mp4"}},
     "backend/video_editor.py", R"({"output_path": "o"})",
     {"export_reencode_with_subs", "i", "o", "null", "s.srt", "1080p", "mp4"}, "\"o\""},
    {"a missing required key runs nothing", "export_reencode",
     {{"inputPath", "i"}, {"outputPath", "o"}, {"keepSegments", Json::array()}, {"formatHint", "mp4"}},
     "backend/video_editor.py", "{}", nullptr, "error: command export_reencode missing required key resolution"},
    {"clean audio answers the bare path", "clean_audio", {{"inputPath", "i.wav"}, {"outputPath", "o.wav"}},
     "backend/audio_cleaner.py", R"({"output_path": "/abs/o.wav"})", {"clean_audio", "i.wav", "o.wav"},
     "\"/abs/o.wav\""},
    {"deepfilter unavailable", "is_deepfilter_available", Json::object(), "backend/audio_cleaner.py",
     R"({"available": false})", {"is_deepfilter_available"}, "false"},
    {"background removal available", "is_background_removal_available", Json::object(),
     "backend/background_removal.py", R"({"available": true, "reason": null})", {"is_available"},
     R"({"available":true,"reason":null})"},
    {"background removal unavailable, with why", "is_background_removal_available", Json::object(),
     "backend/background_removal.py", R"({"available": false, "reason": "needs MediaPipe"})", {"is_available"},
     R"({"available":false,"reason":"needs MediaPipe"})"},
    {"background replacement", "remove_background_on_export",
     {{"inputPath", "i"}, {"outputPath", "o"}, {"replacement", "color"}, {"replacementValue", "#00ff00"}},
     "backend/background_removal.py", R"({"output_path": "o"})",
     {"remove_background_on_export", "i", "o", "color", "#00ff00"}, "\"o\""},
    {"diarization without token or count, GPU off", "diarize_and_label",
     {{"transcriptionResult", kTranscript}, {"audioPath", "/a.wav"}, {"useGpu", false}}, "backend/diarization.py",
     R"({"language": "en", "segments": [{"id": 1, "start": 0, "end": 1, "text": "hi", "speaker": "S1",
         "words": [{"word": "hi", "start": 0, "end": 1, "confidence": 1, "speaker": "S1"}]}],
         "words": [{"word": "hi", "start": 0, "end": 1, "confidence": 1}]})",
     {"diarize_and_label", kTranscriptJson, "/a.wav", "null", "null", "false"},
     R"({"words":[{"word":"hi","start":0.0,"end":1.0,"confidence":1.0}],"segments":[{"id":1,"start":0.0,"end":1.0,)"
     R"("text":"hi","words":[{"word":"hi","start":0.0,"end":1.0,"confidence":1.0,"speaker":"S1"}],"speaker":"S1"}],)"
     R"("language":"en"})"},
    {"diarization with token and count, GPU by default", "diarize_and_label",
     {{"transcriptionResult", kTranscript}, {"audioPath", "/a.wav"}, {"hfToken", "hf_x"}, {"numSpeakers", 2},
      {"useGpu", nullptr}},
     "backend/diarization.py", kTranscript.dump(),
     {"diarize_and_label", kTranscriptJson, "/a.wav", "hf_x", "2", "true"}, kTranscriptJson},
    {"a fractional speaker count is refused", "diarize_and_label",
     {{"transcriptionResult", kTranscript}, {"audioPath", "/a.wav"}, {"numSpeakers", 1.5}}, "backend/diarization.py",
     "{}", nullptr,
     "error: invalid args `numSpeakers` for command `diarize_and_label`: invalid type: floating point `1.5`, expected "
     "an integer from 0 to 4294967295"},
    {"captions from words only", "generate_srt", {{"words", {kWord}}}, "backend/caption_generator.py",
     R"({"content": "1\n00:00:00,500 --> 00:00:01,000\nhi\n"})", {"generate_srt", kWordJson, "null", "8"},
     R"("1\n00:00:00,500 --> 00:00:01,000\nhi\n")"},
    {"captions with deleted indices and a line length", "generate_vtt",
     {{"words", {kWord}}, {"deletedIndices", {0, 3}}, {"wordsPerLine", 4}}, "backend/caption_generator.py",
     R"({"content": "WEBVTT"})", {"generate_vtt", kWordJson, "[0,3]", "4"}, "\"WEBVTT\""},
    {"ASS without a style", "generate_ass", {{"words", {kWord}}, {"wordsPerLine", nullptr}},
     "backend/caption_generator.py", R"({"content": "[Script Info]"})",
     {"generate_ass", kWordJson, "null", "8", "null"}, "\"[Script Info]\""},
    {"ASS with only bold", "generate_ass", {{"words", {kWord}}, {"style", {{"bold", true}}}},
     "backend/caption_generator.py", R"({"content": "x"})",
     {"generate_ass", kWordJson, "null", "8", R"({"font_name":null,"font_size":null,"font_color":null,"bold":true})"},
     "\"x\""},
    {"a word keeps its speaker", "generate_srt",
     {{"words", {{{"word", "a"}, {"start", 0}, {"end", 1}, {"confidence", 1}, {"speaker", "S2"}}}}},
     "backend/caption_generator.py", R"({"content": "x"})",
     {"generate_srt", R"([{"word":"a","start":0.0,"end":1.0,"confidence":1.0,"speaker":"S2"}])", "null", "8"},
     "\"x\""},
    {"a word without confidence is refused", "generate_srt",
     {{"words", {{{"word", "a"}, {"start", 0}, {"end", 1}}}}}, "backend/caption_generator.py", "{}", nullptr,
     "error: invalid args `words` for command `generate_srt`: missing field `confidence`"},
    {"a negative line length is refused", "generate_srt", {{"words", Json::array()}, {"wordsPerLine", -1}},
     "backend/caption_generator.py", "{}", nullptr,
     "error: invalid args `wordsPerLine` for command `generate_srt`: invalid value: integer `-1`, expected a "
     "non-negative integer"},
    {"caption output without content", "generate_srt", {{"words", Json::array()}}, "backend/caption_generator.py",
     R"({"text": "x"})", {"generate_srt", "[]", "null", "8"}, "error: Failed to parse JSON: missing field `content`"},
    {"saving captions passes the text itself", "save_captions", {{"content", "1\nhi\n"}, {"outputPath", "/c.srt"}},
     "backend/caption_generator.py", R"({"output_path": "/c.srt"})", {"save_captions", "1\nhi\n", "/c.srt"},
     "\"/c.srt\""},
    {"completion with only prompt and provider", "ai_complete", {{"prompt", "Say hi"}, {"provider", "ollama"}},
     "backend/ai_provider.py", R"({"response": "hi"})",
     {"complete", "Say hi", "ollama", "null", "null", "null", "0.3"}, "\"hi\""},
    {"completion with everything", "ai_complete",
     {{"prompt", "p"}, {"provider", "openai"}, {"model", "gpt"}, {"apiKey", "sk"}, {"baseUrl", "http://h"},
      {"systemPrompt", "be brief"}, {"temperature", 1}},
     "backend/ai_provider.py", R"({"response": ""})",
     {"complete", "p", "openai", "gpt", "http://h", "be brief", "1"}, "\"\""},
    {"Ollama models at the default address", "list_ollama_models", {{"baseUrl", nullptr}}, "backend/ai_provider.py",
     R"({"models": ["llama3", "qwen"]})", {"list_ollama_models", "http://localhost:11434"}, R"(["llama3","qwen"])"},
    {"Ollama models at a given address", "list_ollama_models", {{"baseUrl", "http://box:1"}},
     "backend/ai_provider.py", R"({"models": []})", {"list_ollama_models", "http://box:1"}, "[]"},
    {"models with the folders the user chose, fields in record order", "list_models",
     {{"folders", {"/mine/whisper"}}}, "backend/model_inventory.py",
     R"({"models": [{"source": "folder", "format": "ctranslate2", "kind": "whisper", "size_bytes": 7,
         "path": "/mine/whisper", "name": "whisper", "x": 1}]})",
     {"list_models", R"(["/mine/whisper"])"},
     R"([{"name":"whisper","path":"/mine/whisper","size_bytes":7,"kind":"whisper","format":"ctranslate2",)"
     R"("source":"folder"}])"},
    {"models without folders", "list_models", Json::object(), "backend/model_inventory.py", R"({"models": []})",
     {"list_models", "[]"}, "[]"},
    {"a model list without sizes", "list_models", Json::object(), "backend/model_inventory.py",
     R"({"models": [{"name": "a", "path": "/a", "kind": "whisper", "format": "gguf", "source": "hub"}]})",
     {"list_models", "[]"}, "error: Failed to parse JSON: field `models`: missing field `size_bytes`"},
    {"deleting a model", "delete_model", {{"path", "/m/base"}}, "backend/model_inventory.py", "{}",
     {"delete_model", "/m/base"}, "null"},
    {"a model path that is no text runs nothing", "delete_model", {{"path", 5}}, "backend/model_inventory.py", "{}",
     nullptr, "error: invalid args `path` for command `delete_model`: invalid type: integer `5`, expected a string"},
    {"a model folder the user chose", "inspect_model_folder", {{"path", "/mine/ckpt"}}, "backend/model_inventory.py",
     R"({"model": {"name": "ckpt", "path": "/mine/ckpt", "size_bytes": 3, "kind": "whisper", "format": "safetensors",
         "source": "folder"}})",
     {"inspect_model_folder", "/mine/ckpt"},
     R"({"name":"ckpt","path":"/mine/ckpt","size_bytes":3,"kind":"whisper","format":"safetensors","source":"folder"})"},
    {"ensuring a model says where it is and whether it was fetched", "ensure_model", {{"modelName", "base"}},
     "backend/model_inventory.py", R"({"fetched": true, "path": "/m/whisper/base"})", {"ensure_model", "base"},
     R"({"path":"/m/whisper/base","fetched":true})"},
    {"ensuring a model needs its name", "ensure_model", Json::object(), "backend/model_inventory.py", "{}", nullptr,
     "error: command ensure_model missing required key modelName"},
};

// The fake script records the arguments it was given, so each row checks what went in as well as
// what came out.
TEST(ScriptCommands, RunTheirScriptFunctionAndAnswerItsRecord) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A new project for each row, so that arguments recorded for an earlier row cannot turn up in
    // one where no script may run.
    FakeProject project;
    // Dumping the text as a JSON string also yields a valid Python string literal, as both escape
    // quotes, backslashes and line breaks alike. The caption row, for example, holds a backslash
    // and an n; dumping doubles the backslash, Python reads the pair as one, and the printed JSON
    // again holds the escape that the command turns into a line break.
    project.script(c.script, "print(" + Json(c.prints).dump() + ")");
    const std::string answer = call(project, c.command, c.args);
    EXPECT_EQ(answer, c.answer);
    // Null means that nothing was recorded, which is how the rows with bad arguments show that the
    // script was not started.
    EXPECT_EQ(project.arguments(), c.arguments);
  }
}

// The argument list of a running process is readable by every local user; its environment is not.
TEST(ScriptCommands, TheApiKeyReachesTheScriptThroughItsEnvironmentOnly) {
  FakeProject project;
  // Sends the variable back as the response, so the answer shows what the script found in its
  // environment. The lookup raises KeyError for a variable that is not set, which would make the
  // call fail.
  project.script("backend/ai_provider.py", "print(json.dumps({'response': os.environ['QUILLCUT_API_KEY']}))");
  EXPECT_EQ(call(project, "ai_complete", {{"prompt", "p"}, {"provider", "openai"}, {"apiKey", "sk-private"}}),
            "\"sk-private\"");
  // Searches the dumped list as a whole, so the key would also be found inside a longer argument.
  EXPECT_EQ(project.arguments().dump().find("sk-private"), std::string::npos);
  // The same script answers without an error here, so the variable is set for it even when the
  // page gives no key.
  EXPECT_EQ(call(project, "ai_complete", {{"prompt", "p"}, {"provider", "ollama"}}), "\"\"")
      << "no key given: none inherited either";
}

// No fake script is put in place, so the run fails. The page must be able to tell this from an
// answer of false, which means that the check ran and found nothing.
TEST(ScriptCommands, AnAvailabilityCheckThatFailsIsAnError) {
  FakeProject project;
  EXPECT_TRUE(call(project, "is_deepfilter_available", Json::object()).starts_with("error: Python script failed: "));
}

// The expected texts hold the fewest digits that still give back the same double. 0.1 + 0.2 is not
// the double that 0.3 stands for, so it takes seventeen digits where 0.3 takes one. Whole numbers
// carry no ".0", unlike those in the JSON texts above, which is also the form the temperature has
// in the ai_complete rows: "1" and "0.3". 1e-7 and 1e21 are sizes that common formatting would
// write with an exponent; here the zeros are written out, twenty-one of them after the 1 in the
// second.
TEST(ShortestDecimal, ReadsBackAsTheSameNumberWithoutExponent) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{0.3, "0.3"}, {1.0, "1"}, {0, "0"}, {0.1 + 0.2, "0.30000000000000004"}, {1e-7, "0.0000001"},
               {1e21, "1000000000000000000000"}, {-2.5, "-2.5"}};
  for (const auto& c : cases) EXPECT_EQ(script_arguments::shortest_decimal(c.value), c.text);
}

}  // namespace
}  // namespace quillcut
