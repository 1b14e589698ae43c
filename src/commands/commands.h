#pragma once

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "commands/args.h"
#include "paths/paths.h"

namespace quillcut {

// A command's answer: a JSON value, or one error text.
using Answer = Result<Json>;

// The blocking part of an asynchronous command, run on a worker thread.
using Work = std::function<Answer()>;

// Runs to the end on the main thread.
struct InlineCommand {
  std::function<Answer(const Args&)> run;
};

// Reads its arguments on the main thread, then hands the returned work to a worker.
struct AsyncCommand {
  std::function<Result<Work>(const Args&)> prepare;
};

struct Command {
  std::string name;
  std::variant<InlineCommand, AsyncCommand> mode;
};

using Catalogue = std::vector<Command>;

// Every command the host answers; each resolves its paths and variables through `from` afresh.
Catalogue host_catalogue(const paths::Surroundings& from);

}  // namespace quillcut
