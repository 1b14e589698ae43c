import { HardDrive, Trash } from "lucide-react";
import { useCallback, useEffect, useState } from "react";
import type { HostBridge, ModelInfo } from "../platform/hostBridge";
import { RefreshLink } from "./settingsControls";
import { byteSizeText } from "./settingsValues";

/** The downloaded models, each with its size and kind, deleted through the host without a question. */
export function SettingsModels({ host }: { host: Pick<HostBridge, "listModels" | "deleteModel"> }) {
  const [models, setModels] = useState<ModelInfo[]>([]);
  const [loading, setLoading] = useState(false);
  const [deleting, setDeleting] = useState<string | null>(null);

  const refresh = useCallback(async () => {
    setLoading(true);
    const listed = await host.listModels().catch(() => []);
    setModels(Array.isArray(listed) ? listed : []);
    setLoading(false);
  }, [host]);

  useEffect(() => void refresh(), [refresh]);

  const remove = async (path: string) => {
    if (deleting !== null) return;
    setDeleting(path);
    try {
      await host.deleteModel(path);
      setModels((current) => current.filter((model) => model.path !== path));
    } catch {
      // The row stays: the model is still there.
    } finally {
      setDeleting(null);
    }
  };

  return (
    <section className="settings-section">
      <h3>
        <HardDrive size={16} aria-hidden="true" /> Manage Models
      </h3>
      <p className="muted">Downloaded Whisper transcription models and bundled LLM files.</p>
      {models.length === 0 ? (
        <p className="muted">No downloaded models found.</p>
      ) : (
        <ul className="settings-models">
          {models.map((model) => (
            <li key={model.path} className="settings-model">
              <div className="settings-model-text">
                <span className="settings-model-name" title={model.name}>
                  {model.name}
                </span>
                <span className="muted">
                  {byteSizeText(model.size_bytes)} · {model.kind === "whisper" ? "Whisper" : "LLM"}
                </span>
              </div>
              <button
                type="button"
                className="icon-button"
                title="Delete model"
                aria-label={`Delete ${model.name}`}
                disabled={deleting === model.path}
                onClick={() => void remove(model.path)}
              >
                <Trash size={14} aria-hidden="true" />
              </button>
            </li>
          ))}
        </ul>
      )}
      <RefreshLink title="Refresh list of downloaded models" loading={loading} onClick={() => void refresh()} />
    </section>
  );
}
