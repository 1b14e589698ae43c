#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "processing/script_records.h"
#include "processing/transcript.h"

namespace quillcut {

// The arguments object of one command call, read key by key with the command
// interface's error texts. Keys a command does not ask for are ignored.
class Args {
 public:
  Args(std::string command, Json object);
  // A call whose body was raw bytes instead of an arguments object.
  static Args bytes_payload(std::string command);

  const std::string& command() const { return command_; }

  Result<std::string> text(std::string_view key) const;
  Result<Json> value(std::string_view key) const;
  Result<std::optional<std::string>> optional_text(std::string_view key) const;
  Result<std::optional<double>> optional_number(std::string_view key) const;
  Result<std::optional<std::uint64_t>> optional_integer(std::string_view key) const;
  // A non-negative integer that fits 32 bits.
  Result<std::optional<std::uint32_t>> optional_u32(std::string_view key) const;
  Result<std::optional<bool>> optional_flag(std::string_view key) const;
  Result<std::optional<std::vector<std::uint64_t>>> optional_integer_list(std::string_view key) const;
  Result<std::optional<std::vector<std::string>>> optional_text_list(std::string_view key) const;
  // Records: a list of words, a transcription result (speakers kept), a caption style.
  Result<std::vector<Word>> words(std::string_view key) const;
  Result<TranscriptionResult> transcription(std::string_view key) const;
  Result<std::optional<CaptionStyle>> optional_caption_style(std::string_view key) const;

 private:
  Args(std::string command, Json object, bool bytes);

  // The key's value; nothing when absent, and when `null_is_absent`, also when null.
  Result<const Json*> find(std::string_view key, bool null_is_absent) const;
  Error invalid(std::string_view key, std::string_view reason) const;
  // A required key read with `read`, which throws FieldError with the reader's reason.
  template <typename T>
  Result<T> required(std::string_view key, T (*read)(const Json&)) const;
  // An optional key: absent or null gives nothing, else `read` decides.
  template <typename T>
  Result<std::optional<T>> optional(std::string_view key, T (*read)(const Json&)) const;

  std::string command_;
  Json object_;
  bool bytes_ = false;
};

}  // namespace quillcut
