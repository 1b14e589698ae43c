/*
 * Converts transcripts between JSON and the Word, Segment and TranscriptionResult records. Reading
 * and writing are both built from the word upwards: segments and the whole result reuse the word
 * list functions, so a change to a word's fields applies in both places. The result's words and
 * the words inside its segments are separate lists, and nothing here compares them.
 */
#include "processing/transcript.h"

#include "base/json_fields.h"

namespace quillcut {
namespace {

std::optional<std::string> speaker_of(const Json& value) { return optional_field(value, "speaker", as_text); }

Segment read_segment(const Json& value) {
  return Segment{
      .id = field(value, "id", [](const Json& v) { return as_unsigned(v); }),
      .start = field(value, "start", as_number),
      .end = field(value, "end", as_number),
      .text = field(value, "text", as_text),
      .words = field(value, "words", read_words),
      .speaker = speaker_of(value),
  };
}

// Tests only for presence, so a speaker that is an empty string is still written.
void add_speaker(Json& record, const std::optional<std::string>& speaker) {
  if (speaker) record["speaker"] = *speaker;
}

}  // namespace

// Braced initialisers run from left to right, so a record lacking both `word` and `end` is
// reported for `word`.
Word read_word(const Json& value) {
  return Word{
      .word = field(value, "word", as_text),
      .start = field(value, "start", as_number),
      .end = field(value, "end", as_number),
      .confidence = field(value, "confidence", as_number),
      .speaker = speaker_of(value),
  };
}

std::vector<Word> read_words(const Json& value) {
  return as_list(value, read_word);
}

TranscriptionResult read_transcription(const Json& value) {
  return TranscriptionResult{
      .words = field(value, "words", read_words),
      .segments = field(value, "segments", [](const Json& v) { return as_list(v, read_segment); }),
      .language = field(value, "language", as_text),
  };
}

Json to_json(const Word& word) {
  Json record = {{"word", word.word}, {"start", word.start}, {"end", word.end}, {"confidence", word.confidence}};
  add_speaker(record, word.speaker);
  return record;
}

Json to_json(const std::vector<Word>& words) {
  // Starts as an explicit array so that no words give [] and not null.
  Json list = Json::array();
  for (const Word& word : words) list.push_back(to_json(word));
  return list;
}

Json to_json(const TranscriptionResult& result) {
  Json segments = Json::array();
  for (const Segment& segment : result.segments) {
    Json record = {{"id", segment.id},     {"start", segment.start},          {"end", segment.end},
                   {"text", segment.text}, {"words", to_json(segment.words)}};
    add_speaker(record, segment.speaker);
    segments.push_back(std::move(record));
  }
  return {{"words", to_json(result.words)}, {"segments", std::move(segments)}, {"language", result.language}};
}

}  // namespace quillcut
