#include "commands/dispatcher.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <thread>
#include <utility>

#include "commands/main_thread.h"

namespace quillcut {
namespace {

// Every unexpected failure of a command, inline, while reading its arguments or in its blocking
// work, becomes the "Task error: " answer instead of escaping into the page's call.
template <typename Run>
auto guarded(Run&& run) -> decltype(run()) {
  try {
    return run();
  } catch (const std::exception& failure) {
    return error(std::string("Task error: ") + failure.what());
  } catch (...) {
    return error("Task error: the task failed with an unknown exception");
  }
}

// A reply may hold objects bound to the main thread (the page's pending call and the script
// context it came in, whose last release tears down a JavaScript machine), so it is called and
// released only there. The worker passes its share on to the main thread without ever being its
// last owner: a copy kept until the worker ended was sometimes the last, and then the page's
// script context was freed on the worker, a crash inside JavaScriptCore.
void run_on_worker(Work work, Dispatcher::Reply reply) {
  auto owned = std::make_shared<Dispatcher::Reply>(std::move(reply));
  try {
    std::thread([work = std::move(work), handed = owned]() mutable {
      Answer answer = guarded(work);
      run_on_main_thread(
          [reply = std::move(handed), answer = std::move(answer)]() mutable { (*reply)(std::move(answer)); });
    }).detach();
  } catch (const std::exception& failure) {
    (*owned)(error(std::string("Task error: ") + failure.what()));
  }
}

}  // namespace

Dispatcher::Dispatcher(Catalogue catalogue) : catalogue_(std::move(catalogue)) {}

const Command* Dispatcher::find(std::string_view name) const {
  const auto command =
      std::find_if(catalogue_.begin(), catalogue_.end(), [&](const Command& c) { return c.name == name; });
  return command == catalogue_.end() ? nullptr : &*command;
}

void Dispatcher::dispatch(const Args& args, Reply reply) const {
  const Command* command = find(args.command());
  if (command == nullptr) {
    reply(error("Command " + args.command() + " not found"));
    return;
  }
  if (const auto* inline_command = std::get_if<InlineCommand>(&command->mode)) {
    reply(guarded([&] { return inline_command->run(args); }));
    return;
  }
  auto work = guarded([&] { return std::get<AsyncCommand>(command->mode).prepare(args); });
  if (!work) {
    reply(std::move(work).take_error());
    return;
  }
  run_on_worker(std::move(work).value(), std::move(reply));
}

}  // namespace quillcut
