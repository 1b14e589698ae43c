/*
 * Turns a table of script functions into asynchronous commands, with transcription added as a
 * special case. When a command is called, its row's argument forms run in order and fill a
 * `ScriptCall`; the work returned from that step later runs the script function and passes the
 * printed record to the row's answer function. A bad argument therefore refuses the call before a
 * script starts. The table ties the two sides together: keys are the interface's names, while the
 * script sees only positions.
 */
#include "commands/script_commands.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/json_fields.h"
#include "commands/command_forms.h"
#include "commands/script_arguments.h"
#include "processing/ai_provider.h"
#include "processing/script_records.h"
#include "processing/script_runner.h"
#include "processing/transcription.h"

namespace quillcut {
namespace {

using paths::Surroundings;
namespace arg = script_arguments;
using script_arguments::Argument;
using script_arguments::ScriptCall;

// A command that runs one function of a script in the backend folder and answers from the record it prints.
struct ScriptCommand {
  // These three point to string literals in the table, so they stay valid for the whole run and
  // nothing has to free them.
  const char* name;
  const char* script;
  const char* function;
  // In the order the function takes them, after its name.
  std::vector<Argument> arguments;
  // The printed record's answer; throws FieldError when the record lacks it.
  Json (*answer)(const Json& record);
  // Empty unless the row names the argument that holds a written file or a network address.
  // `check_page_call` goes by this alone, so a new row that writes a file or takes an address must
  // declare it here.
  Reach reach = {};
};

// The answers the scripts' records give.
Json output_path(const Json& record) { return field(record, "output_path", as_text); }
Json available(const Json& record) { return field(record, "available", as_flag); }
// Whether a feature can run here and, when it cannot, the sentence saying why.
Json availability(const Json& record) {
  // The answer has a `reason` in either case, null when the record gives none, so a reader need
  // not test for the key.
  const auto reason = optional_field(record, "reason", as_text);
  return {{"available", field(record, "available", as_flag)}, {"reason", reason ? Json(*reason) : Json(nullptr)}};
}
Json content(const Json& record) { return field(record, "content", as_text); }
Json response(const Json& record) { return field(record, "response", as_text); }
Json model_names(const Json& record) {
  return field(record, "models", [](const Json& v) { return as_list(v, as_text); });
}
// Goes through the typed record rather than passing the script's JSON along, so a record that
// cannot be read as video information fails here.
Json video_info(const Json& record) { return to_json(read_video_info(record)); }
// A stored model as the inventory lists it, fields in this order.
Json model_info(const Json& model) {
  // Each field is required, so a single incomplete entry fails the whole `list_models` answer.
  return {{"name", field(model, "name", as_text)},     {"path", field(model, "path", as_text)},
          {"size_bytes", field(model, "size_bytes", [](const Json& v) { return as_unsigned(v); })},
          {"kind", field(model, "kind", as_text)},     {"format", field(model, "format", as_text)},
          {"source", field(model, "source", as_text)}};
}
Json model_list(const Json& record) {
  return field(record, "models", [](const Json& v) { return Json(as_list(v, model_info)); });
}
Json one_model(const Json& record) { return field(record, "model", model_info); }
// For a command whose success is the whole answer; what the record holds is ignored.
Json nothing(const Json&) { return nullptr; }
// Where the model is, and whether it had to be fetched or converted first.
Json ensured_model(const Json& record) {
  return {{"path", field(record, "path", as_text)}, {"fetched", field(record, "fetched", as_flag)}};
}
// Reads the record with speakers kept, as the point of diarization is who said what.
Json speaker_transcription(const Json& record) { return to_json(read_transcription(record, Speakers::Kept)); }

constexpr std::uint64_t kDefaultWordsPerLine = 8;

// The part the three caption generators share, so their script functions must begin with these
// parameters in this order. A call that gives only `words` yields the words as JSON, then `null`,
// then `8`.
std::vector<Argument> caption_arguments() {
  return {arg::words("words"), arg::integer_list_or_null("deletedIndices"),
          arg::integer_or("wordsPerLine", kDefaultWordsPerLine)};
}

// Takes the list by value, so it extends a copy or a temporary and never the caller's own list.
// `generate_ass` gets its fourth argument, the style, this way.
std::vector<Argument> with(std::vector<Argument> arguments, Argument last) {
  arguments.push_back(std::move(last));
  return arguments;
}

// Each row pairs a command name with a script function, and the two may differ: `ai_complete` runs
// `complete`. Reordering a row's arguments changes what the script receives in each position.
// Entries made by `arg::secret` take no position: `ai_complete` lists seven entries, but its
// function gets six, with `baseUrl` fourth, right after the model. The locals at the top are
// copied into the rows that use them.
std::vector<ScriptCommand> script_table() {
  const Argument input = arg::text("inputPath");
  const Argument output = arg::text("outputPath");
  const Reach writes_output = Reach::writes_file("outputPath");
  const Argument keep_segments = arg::json("keepSegments");
  const Reach reaches_provider = Reach::reaches_network("baseUrl");
  const Argument path = arg::text("path");
  return {
      {"list_models", "model_inventory.py", "list_models", {arg::text_list_or_empty("folders")}, model_list},
      {"delete_model", "model_inventory.py", "delete_model", {path}, nothing},
      {"inspect_model_folder", "model_inventory.py", "inspect_model_folder", {path}, one_model},
      {"ensure_model", "model_inventory.py", "ensure_model", {arg::text("modelName")}, ensured_model},
      {"get_video_info", "video_editor.py", "get_video_info", {input}, video_info},
      {"export_stream_copy", "video_editor.py", "export_stream_copy", {input, output, keep_segments}, output_path,
       writes_output},
      {"export_reencode", "video_editor.py", "export_reencode",
       {input, output, keep_segments, arg::text("resolution"), arg::text("formatHint")}, output_path, writes_output},
      {"export_reencode_with_subs", "video_editor.py", "export_reencode_with_subs",
       {input, output, keep_segments, arg::text("subtitlePath"), arg::text("resolution"), arg::text("formatHint")},
       output_path, writes_output},
      {"clean_audio", "audio_cleaner.py", "clean_audio", {input, output}, output_path, writes_output},
      {"is_deepfilter_available", "audio_cleaner.py", "is_deepfilter_available", {}, available},
      {"is_background_removal_available", "background_removal.py", "is_available", {}, availability},
      {"remove_background_on_export", "background_removal.py", "remove_background_on_export",
       {input, output, arg::text("replacement"), arg::text("replacementValue")}, output_path, writes_output},
      {"diarize_and_label", "diarization.py", "diarize_and_label",
       {arg::transcription("transcriptionResult"), arg::text("audioPath"), arg::text_or_null("hfToken"),
        arg::u32_or_null("numSpeakers"), arg::flag_or("useGpu", true)},
       speaker_transcription},
      {"generate_srt", "caption_generator.py", "generate_srt", caption_arguments(), content},
      {"generate_vtt", "caption_generator.py", "generate_vtt", caption_arguments(), content},
      {"generate_ass", "caption_generator.py", "generate_ass",
       with(caption_arguments(), arg::caption_style_or_null("style")), content},
      {"save_captions", "caption_generator.py", "save_captions", {arg::text("content"), output}, output_path,
       writes_output},
      {"ai_complete", "ai_provider.py", "complete",
       {arg::text("prompt"), arg::text("provider"), arg::text_or_null("model"),
        arg::secret("apiKey", ai_provider::kApiKeyVariable), arg::text_or_null("baseUrl"),
        arg::text_or_null("systemPrompt"), arg::number_or("temperature", ai_provider::kDefaultTemperature)},
       response, reaches_provider},
      {"list_ollama_models", "ai_provider.py", "list_ollama_models",
       {arg::text_or("baseUrl", ai_provider::kDefaultOllamaUrl)}, model_names, reaches_provider},
  };
}

// Reads every argument on the main thread; the script runs on the worker.
Command script_command(const Surroundings& from, ScriptCommand row) {
  // Name and reach are copied out first, because the closure below takes the whole row by move and
  // is built before the reach is handed over.
  std::string name = row.name;
  Reach reach = row.reach;
  return {std::move(name), async_command([from, row = std::move(row)](const Args& args) -> Work {
            // A fresh call for each dispatch, so two running calls of one command share no
            // arguments.
            ScriptCall call;
            for (const Argument& argument : row.arguments) take(argument(args, call));
            return [from, script = std::string(row.script), function = std::string(row.function),
                    call = std::move(call), answer = row.answer] {
              // Runs on the worker and uses only the copies captured above, so it needs neither
              // `args` nor the row to be still there.
              return read_output(run_backend_function(from, script, function, call.arguments, call.environment),
                                 answer);
            };
          }),
          std::move(reach)};
}

// Transcription runs the root's own script and reports more when it fails.
Catalogue transcription_commands(const Surroundings& from) {
  // Kept out of the table because it calls `transcribe_audio` directly, and its result becomes the
  // answer without a record function.
  return {
      {"transcribe_audio", async_command([from](const Args& args) -> Work {
         const auto file = take(args.text("filePath"));
         const auto model = take(args.text("modelName"));
         // Stays optional all the way to `transcribe_audio`, unlike the table's forms, which
         // replace a missing value with a text.
         const auto language = take(args.optional_text("language"));
         return [from, file, model, language] {
           return answer(transcription::transcribe_audio(from, file, model, language));
         };
       })},
  };
}

}  // namespace

Catalogue script_commands(const Surroundings& from) {
  Catalogue catalogue = transcription_commands(from);
  // The table is a temporary that lives until the loop ends, so its rows can be moved from. They
  // follow transcription in table order.
  for (ScriptCommand& row : script_table()) catalogue.push_back(script_command(from, std::move(row)));
  return catalogue;
}

}  // namespace quillcut
