#pragma once

#include <functional>
#include <string_view>

#include "commands/args.h"
#include "commands/command.h"

namespace quillcut {

// Answers command calls from a catalogue: inline commands at once on the main thread,
// asynchronous ones on a worker of their own with the answer delivered on the main thread.
// Every call is answered exactly once, and its reply is called and released on the main thread.
class Dispatcher {
 public:
  using Reply = std::function<void(Answer)>;

  explicit Dispatcher(Catalogue catalogue);

  void dispatch(const Args& args, Reply reply) const;

  // The catalogue's row for `name`, or null when it has none.
  const Command* find(std::string_view name) const;

 private:
  Catalogue catalogue_;
};

}  // namespace quillcut
