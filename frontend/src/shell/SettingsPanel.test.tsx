import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { emptyStore, memoryStorage } from "../core/testFixtures";
import { AiSettingsContext } from "../tools/aiSettingsContext";
import { createAiSettingsStore, PROTECTED_KEY_PREFIX } from "../tools/aiSettingsStore";
import { inputLabelled, typeInto } from "../testing/typing";
import { click, render, type Rendered } from "../testing/render";
import { CONFIDENCE_THRESHOLD_KEY } from "../transcript/wordStates";
import { EditorStoreContext } from "../core/editorContext";
import { MODEL_FOLDERS_KEY } from "../core/modelCatalogue";
import type { HostBridge, ModelInfo } from "../platform/hostBridge";
import { KEYBINDINGS_KEY } from "./keybindings";
import { SettingsPanel } from "./SettingsPanel";
import { byteSizeText } from "./settingsValues";

let view: Rendered;
beforeEach(() => localStorage.clear());
afterEach(() => {
  view?.unmount();
  vi.unstubAllGlobals();
});

const settle = () => act(async () => await new Promise((resolve) => setTimeout(resolve, 0)));
const text = () => view.container.textContent ?? "";
const json = (status: number, body: unknown) => new Response(JSON.stringify(body), { status });

const MODELS: ModelInfo[] = [
  { name: "base", path: "/cache/base", size_bytes: 145_000_000, kind: "whisper", format: "ctranslate2", source: "converted" },
  { name: "tiny-llm.gguf", path: "/models/tiny-llm.gguf", size_bytes: 1536, kind: "llm", format: "gguf", source: "converted" },
];
const FOLDER: ModelInfo = { name: "whisper", path: "/media/usb/whisper", size_bytes: 2048, kind: "whisper", format: "safetensors", source: "folder" };

const LOCAL_MODELS = {
  default: "SmolLM2-360M-Instruct",
  models: [
    { name: "SmolLM2-360M-Instruct", repository: "r/360", size: "~720 MB", note: "better titles", present: true },
    { name: "SmolLM2-135M-Instruct", repository: "r/135", size: "~270 MB", note: "faster", present: false },
  ],
};

interface MountOptions {
  deleteModel?: (path: string) => Promise<null>;
  ollama?: () => Response;
  inspect?: (path: string) => Promise<ModelInfo>;
}

async function mount(options: MountOptions = {}) {
  const editor = emptyStore();
  const storage = memoryStorage();
  const ai = createAiSettingsStore({ encryptString: async (d) => `enc(${d})`, decryptString: async (e) => e }, storage);
  const host = {
    listModels: vi.fn(async (folders: readonly string[] = []) => (folders.includes(FOLDER.path) ? [...MODELS, FOLDER] : MODELS)),
    deleteModel: vi.fn(options.deleteModel ?? (async () => null)),
    chooseFolder: vi.fn(async () => FOLDER.path),
    inspectModelFolder: vi.fn(options.inspect ?? (async () => FOLDER)),
  };
  vi.stubGlobal(
    "fetch",
    vi.fn(async (url: string) =>
      url.endsWith("/ai/local-models") ? json(200, LOCAL_MODELS) : (options.ollama ?? (() => json(200, { models: [] })))(),
    ),
  );
  view = render(
    <EditorStoreContext.Provider value={editor}>
      <AiSettingsContext.Provider value={ai}>
        <SettingsPanel host={host as unknown as HostBridge} openPanel={() => {}} reprocess={() => {}} transcriptionModel="base" setTranscriptionModel={() => {}} />
      </AiSettingsContext.Provider>
    </EditorStoreContext.Provider>,
  );
  await settle();
  return { editor, storage, ai, host };
}

const shortcutField = (label: string) => inputLabelled(view.container, `Shortcut for ${label}`);
function press(field: HTMLInputElement, key: string, mods: KeyboardEventInit = {}) {
  act(() => {
    field.focus();
    field.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...mods }));
  });
}
const stored = () => JSON.parse(localStorage.getItem(KEYBINDINGS_KEY)!) as { id: string; keys: string }[];
const keysOf = (id: string) => stored().find((b) => b.id === id)?.keys;

describe("settings panel", () => {
  it("shows the defaults on a first start", async () => {
    await mount();
    expect(inputLabelled(view.container, "Zone preview padding value").value).toBe("1");
    expect(view.container.querySelector(".settings-scale")?.textContent).toBe("Show all0.60Strict");
    expect(view.container.querySelector(".settings-provider.active")?.textContent).toContain("Local");
    expect(shortcutField("Cut Selection").value).toBe("Delete");
    expect(view.container.querySelector(".settings-conflicts")).toBeNull();
  });

  it.each([
    ["12", 10],
    ["abc", 0],
  ])("stores the padding typed as %s as %s", async (typed, expected) => {
    const { editor } = await mount();
    typeInto(inputLabelled(view.container, "Zone preview padding value"), typed);
    expect(editor.getState().zonePreviewPaddingSeconds).toBe(expected);
  });

  it("stores a typed threshold clamped and shows it with two decimals", async () => {
    await mount();
    typeInto(inputLabelled(view.container, "Low-confidence threshold value"), "1.7");
    expect(localStorage.getItem(CONFIDENCE_THRESHOLD_KEY)).toBe("1");
    expect(view.container.querySelector(".settings-scale")?.textContent).toBe("Show all1.00Strict");
  });
});

describe("shortcut fields", () => {
  it("record the combo pressed, modifiers alone included, and any key at all", async () => {
    await mount();
    const undo = shortcutField("Undo");
    press(undo, "Control", { ctrlKey: true });
    expect(keysOf("undo")).toBe("Ctrl");
    press(undo, "z", { ctrlKey: true });
    expect(keysOf("undo")).toBe("Ctrl+Z");
    press(shortcutField("Redo"), "Shift", { shiftKey: true });
    expect(keysOf("redo")).toBe("Shift");
    press(shortcutField("Save"), "Escape");
    expect(keysOf("save")).toBe("Escape");
    expect(shortcutField("Save").value).toBe("Escape");
  });

  it("never store pasted text", async () => {
    await mount();
    const field = shortcutField("Export");
    act(() => field.focus());
    typeInto(field, "Ctrl+Q");
    expect(field.value).toBe("Ctrl+Q");
    expect(localStorage.getItem(KEYBINDINGS_KEY)).toBeNull();
  });

  it("report a conflict and reset one binding to its standard key under the left-hand preset", async () => {
    await mount();
    press(shortcutField("Cut Selection"), " ");
    expect(view.container.querySelector(".settings-conflicts")?.textContent).toBe(
      '"Space" is used by both "Play / Pause" and "Cut Selection"',
    );
    click(view.button("Left-Hand Preset"));
    expect(view.container.querySelector(".settings-conflicts")).toBeNull();
    click(view.button("Reset Rewind 5s"));
    expect([keysOf("rewind"), keysOf("forward"), keysOf("cut")]).toEqual(["ArrowLeft", "E", "X"]);
  });
});

describe("models", () => {
  it.each([
    [1023, "1023 B"],
    [1536, "1.5 KB"],
    [5 * 1024 * 1024, "5.0 MB"],
    [3.25 * 1024 ** 3, "3.3 GB"],
  ])("a model of %s bytes shows %s", (bytes, shown) => {
    expect(byteSizeText(bytes)).toBe(shown);
  });

  it("lists each model with size and kind, and removes a row only once the host confirms", async () => {
    let confirm!: () => void;
    const { host } = await mount({ deleteModel: () => new Promise((resolve) => (confirm = () => resolve(null))) });
    expect([...view.container.querySelectorAll(".settings-model")].map((row) => row.textContent)).toEqual([
      "base138.3 MB · Whisper · CTranslate2 · converted here",
      "tiny-llm.gguf1.5 KB · LLM · GGUF · converted here",
    ]);
    click(view.button("Delete tiny-llm.gguf"));
    click(view.button("Delete base"));
    expect(host.deleteModel).toHaveBeenCalledTimes(1);
    expect(view.container.querySelectorAll(".settings-model")).toHaveLength(2);
    confirm();
    await settle();
    expect(text()).not.toContain("tiny-llm.gguf");
    expect(text()).toContain("base138.3 MB");
  });

  it("adds a model folder the user chose, keeps it in the settings, and forgets it without deleting it", async () => {
    const { host } = await mount();
    click(view.button("Add model folder…"));
    await settle();
    expect(host.inspectModelFolder).toHaveBeenCalledWith(FOLDER.path);
    expect(JSON.parse(localStorage.getItem(MODEL_FOLDERS_KEY)!)).toEqual([FOLDER.path]);
    expect(host.listModels).toHaveBeenLastCalledWith([FOLDER.path]);
    expect(text()).toContain("whisper2.0 KB · Whisper · original checkpoint · your folder");

    click(view.button("Remove folder whisper"));
    expect(JSON.parse(localStorage.getItem(MODEL_FOLDERS_KEY)!)).toEqual([]);
    expect(text()).not.toContain("your folder");
    expect(host.deleteModel).not.toHaveBeenCalled();
  });

  it("says why a chosen folder cannot be used, and keeps nothing of it", async () => {
    await mount({ inspect: async () => Promise.reject(new Error("/media/usb/whisper holds no speech recognition model")) });
    click(view.button("Add model folder…"));
    await settle();
    expect(view.container.querySelector(".panel-error")?.textContent).toContain("That folder holds no model Quillcut can use.");
    expect(localStorage.getItem(MODEL_FOLDERS_KEY)).toBeNull();
  });

  it("keeps the row when the host refuses", async () => {
    await mount({ deleteModel: async () => Promise.reject(new Error("Permission denied")) });
    click(view.button("Delete tiny-llm.gguf"));
    await settle();
    expect(text()).toContain("tiny-llm.gguf");
  });
});

describe("AI provider settings", () => {
  it("offers the listed Ollama models in a drop-down and keeps a configured one it lacks", async () => {
    const { ai } = await mount({ ollama: () => json(200, { models: ["mistral", "phi3"] }) });
    const choice = view.container.querySelector<HTMLSelectElement>('select[aria-label="Ollama model"]')!;
    expect([...choice.options].map((o) => o.value)).toEqual(["llama3", "mistral", "phi3"]);
    typeInto(choice, "phi3");
    expect(ai.getState().providers.ollama.model).toBe("phi3");
  });

  it("keeps a text field for the Ollama model when the service cannot list any", async () => {
    await mount({ ollama: () => json(502, { error: "Could not reach Ollama" }) });
    expect(view.container.querySelector('input[aria-label="Ollama model"]')).not.toBeNull();
  });

  it("offers the local models with their sizes, shows the service's default until one is chosen, and keeps the choice", async () => {
    const { ai } = await mount();
    const choice = view.container.querySelector<HTMLSelectElement>('select[aria-label="Local model"]')!;
    expect(choice.value).toBe("SmolLM2-360M-Instruct");
    expect([...choice.options].map((o) => o.textContent)).toEqual([
      "SmolLM2-360M-Instruct (~720 MB)",
      "SmolLM2-135M-Instruct (~270 MB)",
    ]);
    expect(choice.closest(".settings-card")?.textContent).toContain("Better titles. It is on this computer.");
    act(() => {
      choice.value = "SmolLM2-135M-Instruct";
      choice.dispatchEvent(new Event("change", { bubbles: true }));
    });
    expect(ai.getState().providers.local.model).toBe("SmolLM2-135M-Instruct");
    expect(choice.closest(".settings-card")?.textContent).toContain("Faster. It is downloaded the first time an AI tool needs it.");
  });

  it("chooses the default provider and protects a typed key, removing its entry when cleared", async () => {
    const { ai, storage } = await mount();
    click(view.container.querySelectorAll<HTMLButtonElement>(".settings-provider")[2]!);
    expect(ai.getState().defaultProvider).toBe("openai");
    expect(view.container.querySelector(".settings-provider.active")?.textContent).toContain("OpenAI");
    const key = view.container.querySelector<HTMLInputElement>('input[title^="Your OpenAI API key"]')!;
    expect(key.type).toBe("password");
    typeInto(key, "sk-123");
    await settle();
    expect(storage.getItem(`${PROTECTED_KEY_PREFIX}openai_apiKey`)).toBe("enc(sk-123)");
    typeInto(key, "");
    await settle();
    expect(storage.getItem(`${PROTECTED_KEY_PREFIX}openai_apiKey`)).toBeNull();
  });
});
