import { createStore, type StoreApi } from "zustand/vanilla";
import type { HostBridge } from "../platform/hostBridge";
import type { ServiceModels } from "../platform/serviceClient";
import { clipRequestProviderValues } from "../platform/serviceSchema";

/** The providers the service knows, the model that runs on this machine ("local") first. */
export type ProviderId = ServiceModels["ClipRequest"]["provider"];
export const PROVIDER_IDS: readonly ProviderId[] = clipRequestProviderValues;
export type KeyedProvider = "openai" | "claude";

export interface ProviderConfig {
  provider: ProviderId;
  baseUrl?: string;
  apiKey?: string;
  model: string;
}

/** The fillers found, and why no AI provider could be asked when the words were found offline only. */
export type FillerResult = ServiceModels["FillerAnswer"];
export type ClipSuggestion = ServiceModels["ClipSuggestion"];

export interface AiSettingsState {
  providers: Record<ProviderId, ProviderConfig>;
  defaultProvider: ProviderId;
  customFillerWords: string;
  fillerResult: FillerResult | null;
  clipSuggestions: ClipSuggestion[];
  isProcessing: boolean;
  processingMessage: string;
  /** Why a stored API key could not be read back, per provider; cleared when a key is entered. */
  unreadableKeys: Partial<Record<KeyedProvider, string>>;
  /** The service's job fetching or converting the local model while an AI request waits for it. */
  localModelJob: number | null;
}

export const AI_SETTINGS_KEY = "ruro-ai-settings";
export const PROTECTED_KEY_PREFIX = "ruro_enc_";
export const DEFAULT_OLLAMA_URL = "http://localhost:11434";

const INITIAL_PROVIDERS: Record<ProviderId, ProviderConfig> = {
  // No model named: the service's default one.
  local: { provider: "local", model: "" },
  ollama: { provider: "ollama", baseUrl: DEFAULT_OLLAMA_URL, model: "llama3" },
  openai: { provider: "openai", apiKey: "", model: "gpt-4o" },
  claude: { provider: "claude", apiKey: "", model: "claude-sonnet-4-20250514" },
};

const INITIAL_STATE: AiSettingsState = {
  providers: INITIAL_PROVIDERS,
  defaultProvider: "local",
  customFillerWords: "",
  fillerResult: null,
  clipSuggestions: [],
  isProcessing: false,
  processingMessage: "",
  unreadableKeys: {},
  localModelJob: null,
};

const keyName = (provider: KeyedProvider) => `${provider}_apiKey`;

type KeyHost = Pick<HostBridge, "encryptString" | "decryptString">;
type SettingsStorage = Pick<Storage, "getItem" | "setItem" | "removeItem">;

/** The settings part of a persisted record, read leniently: anything unreadable leaves the initial state. */
function readPersisted(storage: SettingsStorage): Partial<AiSettingsState> {
  try {
    const record: unknown = JSON.parse(storage.getItem(AI_SETTINGS_KEY) ?? "null");
    if (!record || typeof record !== "object") return {};
    const { state, version } = record as { state?: unknown; version?: unknown };
    if (version !== 0 || !state || typeof state !== "object") return {};
    const stored = state as Record<string, unknown>;
    const restored: Partial<AiSettingsState> = {};
    if (stored.providers && typeof stored.providers === "object") {
      restored.providers = stored.providers as AiSettingsState["providers"];
    }
    if (typeof stored.defaultProvider === "string" && PROVIDER_IDS.includes(stored.defaultProvider as ProviderId)) {
      restored.defaultProvider = stored.defaultProvider as ProviderId;
    }
    if (typeof stored.customFillerWords === "string") restored.customFillerWords = stored.customFillerWords;
    return restored;
  } catch {
    return {};
  }
}

/** The record as persisted: the cloud keys blanked, the local model and Ollama without a key member at all. */
export function persistedRecord(state: AiSettingsState): string {
  const providers = {} as Record<ProviderId, ProviderConfig>;
  for (const id of PROVIDER_IDS) {
    const { apiKey: _secret, ...rest } = providerOf(state, id);
    providers[id] = id === "openai" || id === "claude" ? { ...rest, apiKey: "" } : rest;
  }
  const { defaultProvider, customFillerWords } = state;
  return JSON.stringify({ state: { providers, defaultProvider, customFillerWords }, version: 0 });
}

/** A provider's record; a stored map that lacks it gives an empty one rather than a failure. */
export function providerOf(state: Pick<AiSettingsState, "providers">, id: ProviderId): ProviderConfig {
  return state.providers[id] ?? { provider: id, model: "" };
}

export interface AiSettingsStore extends Pick<StoreApi<AiSettingsState>, "getState" | "getInitialState" | "subscribe"> {
  setProviderConfig(id: ProviderId, partial: Partial<ProviderConfig>): void;
  setDefaultProvider(id: ProviderId): void;
  setCustomFillerWords(text: string): void;
  setFillerResult(result: FillerResult | null): void;
  setClipSuggestions(clips: ClipSuggestion[]): void;
  setProcessing(active: boolean, message?: string): void;
  setLocalModelJob(job: number | null): void;
  /** Loads both protected keys into the OpenAI and Claude records; resolves when both are in. */
  hydrateKeys(): Promise<void>;
  storeProtectedKey(name: string, key: string): Promise<void>;
  loadProtectedKey(name: string): Promise<string>;
}

/**
 * The AI provider settings, independent of the document. Settings persist on every change;
 * the API keys persist only in the host's protected form, each under its own entry.
 */
export function createAiSettingsStore(host: KeyHost, storage: SettingsStorage): AiSettingsStore {
  const api = createStore<AiSettingsState>(() => ({ ...INITIAL_STATE, ...readPersisted(storage) }));
  api.subscribe((state) => storage.setItem(AI_SETTINGS_KEY, persistedRecord(state)));

  // Each key edit takes a number; only the latest edit's answer may write its entry or its field.
  const edits = new Map<string, number>();
  const nextEdit = (name: string) => {
    const edit = (edits.get(name) ?? 0) + 1;
    edits.set(name, edit);
    return edit;
  };

  const storeProtectedKey = async (name: string, key: string): Promise<void> => {
    const edit = nextEdit(name);
    const entry = PROTECTED_KEY_PREFIX + name;
    if (!key) {
      storage.removeItem(entry);
      return;
    }
    const protectedText = await host.encryptString(key);
    if (edits.get(name) === edit) storage.setItem(entry, protectedText);
  };

  /** The stored key, or the empty text with the reason when there is one that cannot be read. */
  const readProtectedKey = async (name: string): Promise<{ key: string; problem?: string }> => {
    const stored = storage.getItem(PROTECTED_KEY_PREFIX + name);
    if (!stored) return { key: "" };
    try {
      return { key: await host.decryptString(stored) };
    } catch (error) {
      return { key: "", problem: error instanceof Error ? error.message : String(error) };
    }
  };

  const loadProtectedKey = async (name: string): Promise<string> => (await readProtectedKey(name)).key;

  const setProviderConfig = (id: ProviderId, partial: Partial<ProviderConfig>) => {
    // A pasted key often carries a space or a tab; it is trimmed here, where it enters.
    const entered = "apiKey" in partial ? { ...partial, apiKey: (partial.apiKey ?? "").trim() } : partial;
    const { providers, unreadableKeys } = api.getState();
    const { [id as KeyedProvider]: _replaced, ...stillUnreadable } = unreadableKeys;
    api.setState({
      providers: { ...providers, [id]: { ...providerOf(api.getState(), id), ...entered } },
      ...("apiKey" in entered ? { unreadableKeys: stillUnreadable } : {}),
    });
    // Started, not awaited: a failure reaches the interface-wide rejection handler.
    if ("apiKey" in entered) void storeProtectedKey(`${id}_apiKey`, entered.apiKey ?? "");
  };

  const hydrateKeys = async () => {
    const keyed: KeyedProvider[] = ["openai", "claude"];
    const before = keyed.map((id) => edits.get(keyName(id)) ?? 0);
    const loaded = await Promise.all(keyed.map((id) => readProtectedKey(keyName(id))));
    keyed.forEach((id, i) => {
      // A key the user typed while the stored ones were loading is newer than what was loaded.
      if ((edits.get(keyName(id)) ?? 0) !== before[i]) return;
      const { key, problem } = loaded[i]!;
      const { providers, unreadableKeys } = api.getState();
      api.setState({
        providers: { ...providers, [id]: { ...providerOf(api.getState(), id), apiKey: key } },
        ...(problem ? { unreadableKeys: { ...unreadableKeys, [id]: problem } } : {}),
      });
    });
  };

  return {
    getState: api.getState,
    getInitialState: api.getInitialState,
    subscribe: api.subscribe,
    setProviderConfig,
    setDefaultProvider: (id) => api.setState({ defaultProvider: id }),
    setCustomFillerWords: (text) => api.setState({ customFillerWords: text }),
    setFillerResult: (result) => api.setState({ fillerResult: result }),
    setClipSuggestions: (clips) => api.setState({ clipSuggestions: clips }),
    setProcessing: (active, message) => api.setState({ isProcessing: active, processingMessage: message ?? "" }),
    setLocalModelJob: (job) => api.setState({ localModelJob: job }),
    hydrateKeys,
    storeProtectedKey,
    loadProtectedKey,
  };
}
