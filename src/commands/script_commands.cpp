#include "commands/script_commands.h"

#include "commands/command_forms.h"
#include "processing/ai_provider.h"
#include "processing/audio_cleaner.h"
#include "processing/background_removal.h"
#include "processing/caption_generator.h"
#include "processing/diarization.h"
#include "processing/transcription.h"
#include "processing/video_editor.h"

namespace quillcut {
namespace {

using paths::Surroundings;

caption_generator::CaptionRequest caption_request(const Args& args) {
  return {
      .words = take(args.words("words")),
      .deleted_indices = take(args.optional_integer_list("deletedIndices")),
      .words_per_line = take(args.optional_integer("wordsPerLine")).value_or(caption_generator::kDefaultWordsPerLine),
  };
}

Catalogue transcription_commands(const Surroundings& from) {
  return {
      {"ensure_model", async_command([](const Args& args) -> Work {
         take(args.text("modelName"));
         return [] { return Answer(Json("Model ready")); };
       })},
      {"transcribe_audio", async_command([from](const Args& args) -> Work {
         const auto file = take(args.text("filePath"));
         const auto model = take(args.text("modelName"));
         const auto language = take(args.optional_text("language"));
         return [from, file, model, language] {
           return answer(transcription::transcribe_audio(from, file, model, language));
         };
       })},
  };
}

Catalogue media_commands(const Surroundings& from) {
  return {
      {"get_video_info", async_command([from](const Args& args) -> Work {
         const auto input = take(args.text("inputPath"));
         return [from, input] {
           return answer(video_editor::get_video_info(from, input));
         };
       })},
      {"export_stream_copy", async_command([from](const Args& args) -> Work {
         const auto input = take(args.text("inputPath"));
         const auto output = take(args.text("outputPath"));
         const auto keep = take(args.value("keepSegments"));
         return [from, input, output, keep] {
           return answer(video_editor::export_stream_copy(from, input, output, keep));
         };
       })},
      {"export_reencode", async_command([from](const Args& args) -> Work {
         const auto input = take(args.text("inputPath"));
         const auto output = take(args.text("outputPath"));
         const auto keep = take(args.value("keepSegments"));
         const auto resolution = take(args.text("resolution"));
         const auto format = take(args.text("formatHint"));
         return [from, input, output, keep, resolution, format] {
           return answer(video_editor::export_reencode(from, input, output, keep, resolution, format));
         };
       })},
      {"export_reencode_with_subs", async_command([from](const Args& args) -> Work {
         const auto input = take(args.text("inputPath"));
         const auto output = take(args.text("outputPath"));
         const auto keep = take(args.value("keepSegments"));
         const auto subtitles = take(args.text("subtitlePath"));
         const auto resolution = take(args.text("resolution"));
         const auto format = take(args.text("formatHint"));
         return [from, input, output, keep, subtitles, resolution, format] {
           return answer(
               video_editor::export_reencode_with_subs(from, input, output, keep, subtitles, resolution, format));
         };
       })},
      {"clean_audio", async_command([from](const Args& args) -> Work {
         const auto input = take(args.text("inputPath"));
         const auto output = take(args.text("outputPath"));
         return [from, input, output] {
           return answer(audio_cleaner::clean_audio(from, input, output));
         };
       })},
      {"is_deepfilter_available", async_command([from](const Args&) -> Work {
         return [from] { return answer(audio_cleaner::is_deepfilter_available(from)); };
       })},
      {"is_background_removal_available", async_command([from](const Args&) -> Work {
         return [from] { return answer(background_removal::is_available(from)); };
       })},
      {"remove_background_on_export", async_command([from](const Args& args) -> Work {
         const auto input = take(args.text("inputPath"));
         const auto output = take(args.text("outputPath"));
         const auto replacement = take(args.text("replacement"));
         const auto value = take(args.text("replacementValue"));
         return [from, input, output, replacement, value] {
           return answer(background_removal::remove_background_on_export(from, input, output, replacement, value));
         };
       })},
      {"diarize_and_label", async_command([from](const Args& args) -> Work {
         diarization::Request request{
             .transcription = take(args.transcription("transcriptionResult")),
             .audio_path = take(args.text("audioPath")),
             .hf_token = take(args.optional_text("hfToken")),
             .num_speakers = take(args.optional_u32("numSpeakers")),
             .use_gpu = take(args.optional_flag("useGpu")).value_or(true),
         };
         return [from, request = std::move(request)] { return answer(diarization::diarize_and_label(from, request)); };
       })},
  };
}

Catalogue caption_and_ai_commands(const Surroundings& from) {
  return {
      {"generate_srt", async_command([from](const Args& args) -> Work {
         const auto request = caption_request(args);
         return [from, request] {
           return answer(caption_generator::generate_srt(from, request));
         };
       })},
      {"generate_vtt", async_command([from](const Args& args) -> Work {
         const auto request = caption_request(args);
         return [from, request] {
           return answer(caption_generator::generate_vtt(from, request));
         };
       })},
      {"generate_ass", async_command([from](const Args& args) -> Work {
         const auto request = caption_request(args);
         const auto style = take(args.optional_caption_style("style"));
         return [from, request, style] {
           return answer(caption_generator::generate_ass(from, request, style));
         };
       })},
      {"save_captions", async_command([from](const Args& args) -> Work {
         const auto content = take(args.text("content"));
         const auto output = take(args.text("outputPath"));
         return [from, content, output] {
           return answer(caption_generator::save_captions(from, content, output));
         };
       })},
      {"ai_complete", async_command([from](const Args& args) -> Work {
         ai_provider::Completion request{
             .prompt = take(args.text("prompt")),
             .provider = take(args.text("provider")),
             .model = take(args.optional_text("model")),
             .api_key = take(args.optional_text("apiKey")),
             .base_url = take(args.optional_text("baseUrl")),
             .system_prompt = take(args.optional_text("systemPrompt")),
             .temperature = take(args.optional_number("temperature")).value_or(ai_provider::kDefaultTemperature),
         };
         return [from, request = std::move(request)] { return answer(ai_provider::complete(from, request)); };
       })},
      {"list_ollama_models", async_command([from](const Args& args) -> Work {
         const auto base_url = take(args.optional_text("baseUrl")).value_or(ai_provider::kDefaultOllamaUrl);
         return [from, base_url] {
           return answer(ai_provider::list_ollama_models(from, base_url));
         };
       })},
  };
}

}  // namespace

Catalogue script_commands(const Surroundings& from) {
  Catalogue catalogue = transcription_commands(from);
  append(catalogue, media_commands(from));
  append(catalogue, caption_and_ai_commands(from));
  return catalogue;
}

}  // namespace quillcut
