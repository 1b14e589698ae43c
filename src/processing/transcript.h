#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"

namespace quillcut {

struct Word {
  std::string word;
  double start = 0;
  double end = 0;
  double confidence = 0;
  std::optional<std::string> speaker;
};

struct Segment {
  std::uint64_t id = 0;
  double start = 0;
  double end = 0;
  std::string text;
  std::vector<Word> words;
  std::optional<std::string> speaker;
};

struct TranscriptionResult {
  std::vector<Word> words;
  std::vector<Segment> segments;
  std::string language;
};

// Readers throw FieldError naming the missing or mistyped field; unknown fields are ignored.
Word read_word(const Json& value);
std::vector<Word> read_words(const Json& value);
TranscriptionResult read_transcription(const Json& value);

// Fields in record order; an absent speaker is left out and a non-finite number is written as null.
Json to_json(const Word& word);
Json to_json(const std::vector<Word>& words);
Json to_json(const TranscriptionResult& result);

}  // namespace quillcut
