import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { memoryStorage, storeWithMedia } from "../core/testFixtures";
import { AiSettingsContext } from "../tools/aiSettingsContext";
import { createAiSettingsStore } from "../tools/aiSettingsStore";
import { click, render, type Rendered } from "../testing/render";
import { KeyRouter } from "../ui/keyRouter";
import { HelpPanel } from "./HelpPanel";
import { KEYBINDINGS_KEY, preset } from "./keybindings";
import { ShortcutDispatcher } from "./shortcutDispatcher";
import { ShortcutsCheatsheet } from "./ShortcutsCheatsheet";

let view: Rendered;
let uninstall: () => void = () => {};
beforeEach(() => localStorage.clear());
afterEach(() => {
  view?.unmount();
  uninstall();
});

function mountHelp() {
  const ai = createAiSettingsStore({ encryptString: async (d) => d, decryptString: async (e) => e }, memoryStorage());
  const toggleCheatsheet = vi.fn();
  const dispatcher = new ShortcutDispatcher({
    storage: localStorage,
    store: storeWithMedia(10),
    player: () => null,
    seekTo: () => {},
    setRateScale: () => {},
    openFile: () => {},
    save: () => {},
    toggleExport: () => {},
    quit: () => {},
    search: () => {},
    zoomToSelection: () => {},
    toggleCheatsheet,
  });
  uninstall = new KeyRouter(window).add({ layer: "global", onKey: dispatcher.onKey });
  view = render(
    <AiSettingsContext.Provider value={ai}>
      <HelpPanel />
    </AiSettingsContext.Provider>,
  );
  return { ai, toggleCheatsheet };
}

const footer = () => view.container.querySelector(".help-footer")?.textContent;

describe("help panel", () => {
  it("opens the live shortcut list through whatever binding holds \"?\", and nothing once none does", () => {
    const { toggleCheatsheet } = mountHelp();
    click(view.button("View full keyboard shortcut reference"));
    expect(toggleCheatsheet).toHaveBeenCalledWith(preset("standard"));

    const remapped = preset("standard").map((b) => (b.id === "help" ? { ...b, keys: "H" } : b));
    localStorage.setItem(KEYBINDINGS_KEY, JSON.stringify(remapped));
    click(view.button("View full keyboard shortcut reference"));
    expect(toggleCheatsheet).toHaveBeenCalledTimes(1);
    expect(view.container.querySelector(".help-grid")?.textContent).toContain("?Toggle cheatsheet");
  });

  it.each([
    ["ollama", "http://localhost:11434", "Quillcut is 100% offline. No account required. No data leaves your machine."],
    ["ollama", "http://127.0.0.1:9999", "Quillcut is 100% offline. No account required. No data leaves your machine."],
    ["ollama", "http://gpu-box.lan:11434", "the Ollama server at http://gpu-box.lan:11434"],
    ["openai", "http://localhost:11434", "the AI tools send the transcript text to OpenAI"],
    ["claude", "http://localhost:11434", "the AI tools send the transcript text to Anthropic (Claude)"],
  ] as const)("with %s at %s says in its footer: %s", (provider, ollamaUrl, said) => {
    const { ai } = mountHelp();
    act(() => {
      ai.setDefaultProvider(provider);
      ai.setProviderConfig("ollama", { baseUrl: ollamaUrl });
    });
    expect(footer()).toContain(said);
  });
});

describe("cheat sheet", () => {
  it("names the preset, lists every binding and closes on the backdrop, the close button or Escape", () => {
    const onClose = vi.fn();
    view = render(<ShortcutsCheatsheet list={preset("left-hand")} onClose={onClose} />);
    const sheet = view.container.querySelector<HTMLElement>(".keyboard-cheatsheet")!;
    expect(sheet.querySelector(".cheatsheet-preset")?.textContent).toBe("Active preset: Left-Hand Preset");
    expect(sheet.querySelectorAll("tr")).toHaveLength(preset("left-hand").length);
    expect(sheet.querySelector("tr")?.textContent).toBe("SpacePlay / Pausetransport");

    click(sheet.querySelector(".cheatsheet-card")!);
    expect(onClose).not.toHaveBeenCalled();
    click(sheet);
    click(view.button("Close shortcuts"));
    act(() => void window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" })));
    expect(onClose).toHaveBeenCalledTimes(3);
  });

  it("calls a customised list standard", () => {
    const custom = preset("left-hand").map((b) => (b.id === "cut" ? { ...b, keys: "Q" } : b));
    view = render(<ShortcutsCheatsheet list={custom} onClose={() => {}} />);
    expect(view.container.querySelector(".cheatsheet-preset")?.textContent).toBe("Active preset: Standard Preset");
  });
});
