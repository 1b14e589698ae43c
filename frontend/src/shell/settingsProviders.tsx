import { Bot, Cpu, Server, Sparkles } from "lucide-react";
import { useCallback, useEffect, useState, type ReactNode } from "react";
import { serviceClient, type ServiceModels } from "../platform/serviceClient";
import { useAiSettings, useAiSettingsStore } from "../tools/aiSettingsContext";
import { Card, RefreshLink } from "./settingsControls";
import { DEFAULT_OLLAMA_URL, PROVIDER_IDS, providerOf, type KeyedProvider, type ProviderId } from "../tools/aiSettingsStore";

const PROVIDER_LOOK: Record<ProviderId, { icon: ReactNode; name: string; purpose: string }> = {
  local: { icon: <Cpu size={16} />, name: "Local", purpose: "Use the AI model that runs on this computer: no setup, nothing leaves it" },
  ollama: { icon: <Server size={16} />, name: "Ollama", purpose: "Use a local Ollama instance" },
  openai: { icon: <Bot size={16} />, name: "OpenAI", purpose: "Use OpenAI's API (requires API key)" },
  claude: { icon: <Sparkles size={16} />, name: "Claude", purpose: "Use Anthropic's Claude API (requires API key)" },
};

const caption = (id: ProviderId) => PROVIDER_LOOK[id].name;

/** The provider every AI request uses. */
export function SettingsDefaultProvider() {
  const ai = useAiSettingsStore();
  const chosen = useAiSettings((s) => s.defaultProvider);
  return (
    <section className="settings-section">
      <span className="settings-label">Default AI Provider</span>
      <div className="settings-row">
        {PROVIDER_IDS.map((id) => (
          <button
            key={id}
            type="button"
            className={`settings-provider${chosen === id ? " active" : ""}`}
            aria-pressed={chosen === id}
            title={`Use ${caption(id)} for AI features — ${PROVIDER_LOOK[id].purpose}`}
            onClick={() => ai.setDefaultProvider(id)}
          >
            <span aria-hidden="true">{PROVIDER_LOOK[id].icon}</span>
            {caption(id)}
          </button>
        ))}
      </div>
    </section>
  );
}

/**
 * The names of the models the service's Ollama instance holds: null when the service refused
 * (the list shown stays as it was), an empty list when it could not be reached.
 */
export async function fetchOllamaModels(backendUrl: string, fetchImpl: typeof fetch = fetch): Promise<string[] | null> {
  try {
    const response = await serviceClient(backendUrl, fetchImpl).ollamaModels();
    if (!response.ok) return null;
    return (await response.json()).models;
  } catch {
    return [];
  }
}

type LocalModels = ServiceModels["LocalModels"];

/** The service's local language models, or null while it has not answered (or cannot). */
export async function fetchLocalModels(backendUrl: string, fetchImpl: typeof fetch = fetch): Promise<LocalModels | null> {
  try {
    const response = await serviceClient(backendUrl, fetchImpl).localModels();
    return response.ok ? await response.json() : null;
  } catch {
    return null;
  }
}

/** The choice of local model, each with its size, what it is good for and whether it is here yet. */
function LocalModelCard({ backendUrl }: { backendUrl: string }) {
  const ai = useAiSettingsStore();
  const chosen = useAiSettings((s) => providerOf(s, "local").model);
  const [listing, setListing] = useState<LocalModels | null>(null);
  useEffect(() => {
    let current = true;
    void fetchLocalModels(backendUrl).then((found) => current && setListing(found));
    return () => {
      current = false;
    };
  }, [backendUrl]);
  const value = chosen || listing?.default || "";
  const shown = listing?.models.find((model) => model.name === value);
  return (
    <Card icon={PROVIDER_LOOK.local.icon} title="Local model (this computer)">
      <p className="muted">Runs on this computer's processor. It is downloaded and converted once, the first time an AI tool needs it.</p>
      <label className="settings-field">
        <span>Model</span>
        <select
          aria-label="Local model"
          value={value}
          disabled={!listing}
          title={listing ? "Which local model the AI tools use" : "The processing service has not listed its local models"}
          onChange={(event) => ai.setProviderConfig("local", { model: event.target.value })}
        >
          {!listing && <option value={value}>{value || "Default"}</option>}
          {listing?.models.map((model) => (
            <option key={model.name} value={model.name}>
              {`${model.name} (${model.size})`}
            </option>
          ))}
        </select>
      </label>
      {shown && (
        <p className="muted">
          {shown.note[0].toUpperCase() + shown.note.slice(1)}.{" "}
          {shown.present ? "It is on this computer." : "It is downloaded the first time an AI tool needs it."}
        </p>
      )}
    </Card>
  );
}

interface FieldProps {
  label: string;
  value: string;
  placeholder: string;
  title: string;
  masked?: boolean;
  onChange(value: string): void;
}

function Field({ label, value, placeholder, title, masked = false, onChange }: FieldProps) {
  return (
    <label className="settings-field">
      <span>{label}</span>
      <input
        type={masked ? "password" : "text"}
        autoComplete="off"
        value={value}
        placeholder={placeholder}
        title={title}
        onChange={(event) => onChange(event.target.value)}
      />
    </label>
  );
}

const CLOUD_CARDS: { id: KeyedProvider; title: string; keyPlaceholder: string; keyTitle: string; modelPlaceholder: string; modelTitle: string }[] = [
  {
    id: "openai",
    title: "OpenAI",
    keyPlaceholder: "sk-...",
    keyTitle: "Your OpenAI API key — stored encrypted on your machine",
    modelPlaceholder: "gpt-4o",
    modelTitle: "OpenAI model to use (e.g. gpt-4o, gpt-4o-mini)",
  },
  {
    id: "claude",
    title: "Claude (Anthropic)",
    keyPlaceholder: "sk-ant-...",
    keyTitle: "Your Anthropic Claude API key — stored encrypted on your machine",
    modelPlaceholder: "claude-sonnet-4-20250514",
    modelTitle: "Claude model to use (e.g. claude-sonnet-4-20250514)",
  },
];

/** Each provider's connection: the Ollama address and model, the cloud providers' keys and models. */
export function SettingsProviderCards({ backendUrl }: { backendUrl: string }) {
  const ai = useAiSettingsStore();
  const providers = useAiSettings((s) => s.providers);
  const unreadableKeys = useAiSettings((s) => s.unreadableKeys);
  const ollama = providerOf({ providers }, "ollama");
  const [ollamaModels, setOllamaModels] = useState<string[]>([]);
  const [loading, setLoading] = useState(false);

  const refresh = useCallback(async () => {
    setLoading(true);
    const listed = await fetchOllamaModels(backendUrl);
    if (listed !== null) setOllamaModels(listed);
    setLoading(false);
  }, [backendUrl]);

  useEffect(() => void refresh(), [refresh]);

  const modelTitle = "Which Ollama model to use for AI features";
  const setOllamaModel = (model: string) => ai.setProviderConfig("ollama", { model });
  return (
    <>
      <h4 className="settings-heading">AI Settings</h4>
      <LocalModelCard backendUrl={backendUrl} />
      <Card icon={PROVIDER_LOOK.ollama.icon} title="Ollama (Local)">
        <Field
          label="Base URL"
          value={ollama.baseUrl ?? ""}
          placeholder={DEFAULT_OLLAMA_URL}
          title={`URL of your Ollama instance — ${DEFAULT_OLLAMA_URL} by default`}
          onChange={(baseUrl) => ai.setProviderConfig("ollama", { baseUrl })}
        />
        <div className="settings-field">
          <span className="settings-label-row">
            Model
            <RefreshLink title="Refresh available Ollama models" loading={loading} onClick={() => void refresh()} />
          </span>
          {ollamaModels.length > 0 ? (
            <select aria-label="Ollama model" value={ollama.model} title={modelTitle} onChange={(e) => setOllamaModel(e.target.value)}>
              {/* A configured model the instance does not list stays chosen until another is picked. */}
              {!ollamaModels.includes(ollama.model) && <option value={ollama.model}>{ollama.model}</option>}
              {ollamaModels.map((name) => (
                <option key={name} value={name}>
                  {name}
                </option>
              ))}
            </select>
          ) : (
            <input
              aria-label="Ollama model"
              value={ollama.model}
              placeholder="llama3"
              title={modelTitle}
              onChange={(e) => setOllamaModel(e.target.value)}
            />
          )}
        </div>
      </Card>
      {CLOUD_CARDS.map((card) => {
        const config = providerOf({ providers }, card.id);
        return (
          <Card key={card.id} icon={PROVIDER_LOOK[card.id].icon} title={card.title}>
            <Field
              label="API Key"
              masked
              value={config.apiKey ?? ""}
              placeholder={card.keyPlaceholder}
              title={card.keyTitle}
              onChange={(apiKey) => ai.setProviderConfig(card.id, { apiKey })}
            />
            {unreadableKeys[card.id] && (
              <div className="panel-error" role="alert">
                The stored API key could not be read ({unreadableKeys[card.id]}). Enter it again.
              </div>
            )}
            <Field
              label="Model"
              value={config.model}
              placeholder={card.modelPlaceholder}
              title={card.modelTitle}
              onChange={(model) => ai.setProviderConfig(card.id, { model })}
            />
          </Card>
        );
      })}
    </>
  );
}
