#pragma once

#include <functional>
#include <iterator>
#include <string>
#include <type_traits>
#include <utility>

#include "commands/command.h"

namespace quillcut {

// An argument that could not be extracted: it ends the command with the extraction error.
struct Refusal {
  Error reason;
};

// The extracted argument, or a Refusal that the command forms below turn into the answer.
template <typename T>
T take(Result<T> extracted) {
  if (!extracted) throw Refusal{std::move(extracted).take_error()};
  return std::move(extracted).value();
}

// Commands whose argument reading may stop at the first refused argument.
inline InlineCommand inline_command(std::function<Answer(const Args&)> run) {
  return InlineCommand{[run = std::move(run)](const Args& args) -> Answer {
    try {
      return run(args);
    } catch (Refusal& refused) {
      return std::move(refused.reason);
    }
  }};
}

inline AsyncCommand async_command(std::function<Work(const Args&)> prepare) {
  return AsyncCommand{[prepare = std::move(prepare)](const Args& args) -> Result<Work> {
    try {
      return prepare(args);
    } catch (Refusal& refused) {
      return std::move(refused.reason);
    }
  }};
}

// Adds the commands of `more` to `catalogue`.
inline void append(Catalogue& catalogue, Catalogue more) {
  catalogue.insert(catalogue.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

// A module's result as the command's answer: a text as itself, Done as null, records through
// their own `to_json`.
template <typename T>
Answer answer(Result<T> result) {
  if (!result) return std::move(result).take_error();
  if constexpr (std::is_same_v<T, Done>) {
    return Json(nullptr);
  } else if constexpr (std::is_same_v<T, std::string>) {
    return Json(std::move(result).value());
  } else {
    return to_json(result.value());
  }
}

}  // namespace quillcut
