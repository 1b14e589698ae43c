import { describe, expect, it, vi } from "vitest";
import { KeyRouter, type KeyLayer, type KeyOutcome } from "./keyRouter";

interface ScopeRow {
  name: string;
  layer: KeyLayer;
  outcome: KeyOutcome;
  whileTyping?: boolean;
}

/** Adds the scopes in the order given and returns the names of those that saw one key, in order. */
function press(scopes: ScopeRow[], options: { target?: "body" | "input"; defaultPrevented?: boolean } = {}) {
  const router = new KeyRouter();
  const seen: string[] = [];
  for (const row of scopes) {
    router.add({
      layer: row.layer,
      whileTyping: row.whileTyping,
      onKey: () => {
        seen.push(row.name);
        return row.outcome;
      },
    });
  }
  const target = options.target === "input" ? document.createElement("input") : document.body;
  router.route({
    key: "Delete",
    ctrlKey: false,
    metaKey: false,
    shiftKey: false,
    altKey: false,
    target,
    defaultPrevented: options.defaultPrevented ?? false,
    preventDefault: () => {},
  });
  return seen;
}

const global = (outcome: KeyOutcome = "stop"): ScopeRow => ({ name: "global", layer: "global", outcome });
const timeline = (outcome: KeyOutcome): ScopeRow => ({ name: "timeline", layer: "timeline", outcome });
const panel = (outcome: KeyOutcome): ScopeRow => ({ name: "panel", layer: "panel", outcome });

describe("key precedence", () => {
  it.each<[string, ScopeRow[], Parameters<typeof press>[1], string[]]>([
    ["layers answer in order whatever order they were added in", [global(), panel("pass"), timeline("pass")], {}, ["timeline", "panel", "global"]],
    ["a scope that stops the key hides it from the layers below", [global(), panel("pass"), timeline("stop")], {}, ["timeline"]],
    ["a scope that passes lets the shortcuts run too", [global(), panel("pass")], {}, ["panel", "global"]],
    [
      "a dialog takes keys before everything behind it",
      [{ name: "dialog", layer: "dialog", outcome: "stop" }, timeline("stop"), global()],
      {},
      ["dialog"],
    ],
    [
      "the dialog added last answers first",
      [
        { name: "lower dialog", layer: "dialog", outcome: "stop" },
        { name: "upper dialog", layer: "dialog", outcome: "pass" },
      ],
      {},
      ["upper dialog", "lower dialog"],
    ],
    [
      "a text field keeps its typing from all but the scopes that ask for it",
      [global(), timeline("pass"), { name: "search", layer: "transcript", outcome: "pass", whileTyping: true }],
      { target: "input" },
      ["search"],
    ],
    ["a key the focused control already answered goes nowhere", [timeline("pass"), global()], { defaultPrevented: true }, []],
  ])("%s", (_name, scopes, options, expected) => {
    expect(press(scopes, options)).toEqual(expected);
  });

  it("a removed scope hears nothing more", () => {
    const router = new KeyRouter();
    const seen: string[] = [];
    const remove = router.add({ layer: "global", onKey: () => (seen.push("global"), "pass") });
    remove();
    router.route(new KeyboardEvent("keydown", { key: "a" }));
    expect(seen).toEqual([]);
  });

  it("listens on its window exactly while it holds scopes", () => {
    const window = { addEventListener: vi.fn(), removeEventListener: vi.fn() };
    const router = new KeyRouter(window);
    const first = router.add({ layer: "global", onKey: () => "pass" });
    const second = router.add({ layer: "dialog", onKey: () => "pass" });
    expect(window.addEventListener).toHaveBeenCalledTimes(1);
    first();
    first();
    expect(window.removeEventListener).not.toHaveBeenCalled();
    second();
    expect(window.removeEventListener).toHaveBeenCalledTimes(1);
    expect(window.removeEventListener.mock.calls[0]).toEqual(window.addEventListener.mock.calls[0]);
  });
});
