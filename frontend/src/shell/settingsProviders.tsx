import { Bot, Server, Sparkles } from "lucide-react";
import { useCallback, useEffect, useState, type ReactNode } from "react";
import { serviceClient } from "../platform/serviceClient";
import { useAiSettings, useAiSettingsStore } from "../tools/aiSettingsContext";
import { Card, RefreshLink } from "./settingsControls";
import { DEFAULT_OLLAMA_URL, PROVIDER_IDS, providerOf, type KeyedProvider, type ProviderId } from "../tools/aiSettingsStore";

const PROVIDER_LOOK: Record<ProviderId, { icon: ReactNode; name: string; purpose: string }> = {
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
