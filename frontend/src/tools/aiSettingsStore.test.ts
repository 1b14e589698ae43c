import { describe, expect, it } from "vitest";
import { memoryStorage } from "../core/testFixtures";
import { AI_SETTINGS_KEY, createAiSettingsStore, DEFAULT_OLLAMA_URL, PROTECTED_KEY_PREFIX } from "./aiSettingsStore";

/** A host whose answers wait until the test releases them, in any order. */
function slowHost() {
  const pending: { kind: "encrypt" | "decrypt"; text: string; answer(): void; fail(): void }[] = [];
  const call = (kind: "encrypt" | "decrypt", text: string, result: () => string) =>
    new Promise<string>((resolve, reject) =>
      pending.push({ kind, text, answer: () => resolve(result()), fail: () => reject(new Error("host refused")) }),
    );
  return {
    pending,
    encryptString: (data: string) => call("encrypt", data, () => `enc(${data})`),
    decryptString: (encrypted: string) => call("decrypt", encrypted, () => encrypted.replace(/^enc\((.*)\)$/, "$1")),
  };
}

/** A host that answers at once. */
const quickHost = {
  encryptString: async (data: string) => `enc(${data})`,
  decryptString: async (encrypted: string) => {
    const match = /^enc\((.*)\)$/.exec(encrypted);
    if (!match) throw new Error("not protected by this machine");
    return match[1]!;
  },
};

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));
const persisted = (storage: Storage) => JSON.parse(storage.getItem(AI_SETTINGS_KEY)!);

describe("AI settings store", () => {
  it("starts with each provider's defaults and the local model chosen, which needs no setup", () => {
    const { providers, defaultProvider } = createAiSettingsStore(quickHost, memoryStorage()).getState();
    expect(defaultProvider).toBe("local");
    expect(providers).toEqual({
      local: { provider: "local", model: "" },
      ollama: { provider: "ollama", baseUrl: DEFAULT_OLLAMA_URL, model: "llama3" },
      openai: { provider: "openai", apiKey: "", model: "gpt-4o" },
      claude: { provider: "claude", apiKey: "", model: "claude-sonnet-4-20250514" },
    });
  });

  it("persists every change with the keys blanked and brings the key back from its protected entry at the next start", async () => {
    const storage = memoryStorage();
    const first = createAiSettingsStore(quickHost, storage);
    first.setProviderConfig("openai", { apiKey: "sk-live-123" });
    first.setProviderConfig("ollama", { model: "mistral" });
    first.setDefaultProvider("claude");
    first.setProcessing(true, "busy");
    await flush();
    expect(persisted(storage).state.providers.openai.apiKey).toBe("");
    expect(persisted(storage).state.providers.ollama).toEqual({ provider: "ollama", baseUrl: DEFAULT_OLLAMA_URL, model: "mistral" });
    expect(storage.getItem(AI_SETTINGS_KEY)).not.toContain("sk-live-123");
    expect(storage.getItem(`${PROTECTED_KEY_PREFIX}openai_apiKey`)).toBe("enc(sk-live-123)");

    const second = createAiSettingsStore(quickHost, storage);
    expect(second.getState()).toMatchObject({ defaultProvider: "claude", isProcessing: false });
    expect(second.getState().providers.openai.apiKey).toBe("");
    await second.hydrateKeys();
    expect(second.getState().providers.openai.apiKey).toBe("sk-live-123");
    expect(second.getState().providers.ollama.model).toBe("mistral");
  });

  it("merges a partial config, leaving the other members", () => {
    const store = createAiSettingsStore(quickHost, memoryStorage());
    store.setProviderConfig("ollama", { baseUrl: "http://10.0.0.2:11434" });
    expect(store.getState().providers.ollama).toEqual({ provider: "ollama", baseUrl: "http://10.0.0.2:11434", model: "llama3" });
  });

  it("removes the protected entry when a key is cleared", async () => {
    const storage = memoryStorage({ [`${PROTECTED_KEY_PREFIX}claude_apiKey`]: "enc(old)" });
    const store = createAiSettingsStore(quickHost, storage);
    store.setProviderConfig("claude", { apiKey: "" });
    await flush();
    expect(storage.getItem(`${PROTECTED_KEY_PREFIX}claude_apiKey`)).toBeNull();
  });

  it.each([
    ["another version", JSON.stringify({ state: { defaultProvider: "claude" }, version: 1 })],
    ["unreadable text", "{oops"],
    ["a list", "[]"],
  ])("ignores a record of %s and replaces it at the next change", (_, stored) => {
    const storage = memoryStorage({ [AI_SETTINGS_KEY]: stored });
    const store = createAiSettingsStore(quickHost, storage);
    expect(store.getState().defaultProvider).toBe("local");
    store.setCustomFillerWords("okay");
    expect(persisted(storage)).toMatchObject({ state: { customFillerWords: "okay" }, version: 0 });
  });

  it("lets a stored provider map replace the initial one whole", () => {
    const stored = { state: { providers: { ollama: { provider: "ollama", model: "phi3" } } }, version: 0 };
    const store = createAiSettingsStore(quickHost, memoryStorage({ [AI_SETTINGS_KEY]: JSON.stringify(stored) }));
    expect(store.getState().providers.ollama).toEqual({ provider: "ollama", model: "phi3" });
    expect(store.getState().providers.openai).toBeUndefined();
    store.setProviderConfig("openai", { model: "gpt-4o-mini" });
    expect(store.getState().providers.openai).toEqual({ provider: "openai", model: "gpt-4o-mini" });
  });

  it("loads an entry the host cannot unprotect as an empty key, says why, and keeps the entry until a key is entered", async () => {
    const storage = memoryStorage({ [`${PROTECTED_KEY_PREFIX}openai_apiKey`]: "damaged" });
    const store = createAiSettingsStore(quickHost, storage);
    await store.hydrateKeys();
    expect(store.getState().providers.openai.apiKey).toBe("");
    expect(store.getState().unreadableKeys).toEqual({ openai: "not protected by this machine" });
    expect(storage.getItem(`${PROTECTED_KEY_PREFIX}openai_apiKey`)).toBe("damaged");
    store.setProviderConfig("openai", { apiKey: "sk-new" });
    expect(store.getState().unreadableKeys).toEqual({});
  });

  it.each([["  sk-live-123  "], ["sk-live-123\t"], ["\nsk-live-123"]])("trims the pasted key %j where it enters", async (pasted) => {
    const storage = memoryStorage();
    const store = createAiSettingsStore(quickHost, storage);
    store.setProviderConfig("claude", { apiKey: pasted });
    await flush();
    expect(store.getState().providers.claude.apiKey).toBe("sk-live-123");
    expect(storage.getItem(`${PROTECTED_KEY_PREFIX}claude_apiKey`)).toBe("enc(sk-live-123)");
  });
});

describe("protected key ordering", () => {
  it("keeps the latest edit's protected form when an older answer arrives last", async () => {
    const host = slowHost();
    const storage = memoryStorage();
    const store = createAiSettingsStore(host, storage);
    store.setProviderConfig("openai", { apiKey: "sk-a" });
    store.setProviderConfig("openai", { apiKey: "sk-ab" });
    host.pending[1]!.answer();
    host.pending[0]!.answer();
    await flush();
    expect(storage.getItem(`${PROTECTED_KEY_PREFIX}openai_apiKey`)).toBe("enc(sk-ab)");
  });

  it("does not bring a cleared key back when its older protection answers late", async () => {
    const host = slowHost();
    const storage = memoryStorage();
    const store = createAiSettingsStore(host, storage);
    store.setProviderConfig("claude", { apiKey: "sk-ant-x" });
    store.setProviderConfig("claude", { apiKey: "" });
    host.pending[0]!.answer();
    await flush();
    expect(storage.getItem(`${PROTECTED_KEY_PREFIX}claude_apiKey`)).toBeNull();
  });

  it("keeps what the entry held when protecting fails, while the new key stays usable", async () => {
    const host = slowHost();
    const storage = memoryStorage({ [`${PROTECTED_KEY_PREFIX}openai_apiKey`]: "enc(earlier)" });
    const store = createAiSettingsStore(host, storage);
    const stored = store.storeProtectedKey("openai_apiKey", "sk-new");
    host.pending[0]!.fail();
    await expect(stored).rejects.toThrow("host refused");
    expect(storage.getItem(`${PROTECTED_KEY_PREFIX}openai_apiKey`)).toBe("enc(earlier)");
  });

  it("never lets loaded keys overwrite a key typed while they were loading", async () => {
    const host = slowHost();
    const storage = memoryStorage({
      [`${PROTECTED_KEY_PREFIX}openai_apiKey`]: "enc(stored-openai)",
      [`${PROTECTED_KEY_PREFIX}claude_apiKey`]: "enc(stored-claude)",
    });
    const store = createAiSettingsStore(host, storage);
    const hydrated = store.hydrateKeys();
    expect(host.pending.map((p) => p.kind)).toEqual(["decrypt", "decrypt"]);
    store.setProviderConfig("openai", { apiKey: "typed" });
    for (const call of host.pending) call.answer();
    await hydrated;
    expect(store.getState().providers.openai.apiKey).toBe("typed");
    expect(store.getState().providers.claude.apiKey).toBe("stored-claude");
    await flush();
    expect(storage.getItem(`${PROTECTED_KEY_PREFIX}openai_apiKey`)).toBe("enc(typed)");
  });
});
