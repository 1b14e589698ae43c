#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "commands/args.h"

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

// What a command may touch outside the host, each named by the argument that says where. It is
// declared on the command's own row, so the page policy guards every such command and none can be
// forgotten in a list kept elsewhere; by default a command touches nothing.
struct Reach {
  // A file the command writes, hands to another program or lets the page read at the next start.
  std::optional<std::string> written_file = std::nullopt;
  // The address of an AI provider the command sends requests to.
  std::optional<std::string> network_address = std::nullopt;

  static Reach writes_file(std::string argument) { return {.written_file = std::move(argument)}; }
  static Reach reaches_network(std::string argument) { return {.network_address = std::move(argument)}; }
};

struct Command {
  std::string name;
  std::variant<InlineCommand, AsyncCommand> mode;
  Reach reach = {};
};

using Catalogue = std::vector<Command>;

}  // namespace quillcut
