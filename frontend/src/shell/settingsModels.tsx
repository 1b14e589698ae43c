import { FolderPlus, HardDrive, Trash, X } from "lucide-react";
import { useCallback, useEffect, useState } from "react";
import { readModelFolders, writeModelFolders } from "../core/modelCatalogue";
import { errorText } from "../core/result";
import type { HostBridge, ModelInfo } from "../platform/hostBridge";
import { FailureNote } from "../ui/FailureNote";
import { RefreshLink } from "./settingsControls";
import { byteSizeText } from "./settingsValues";

type ModelsHost = Pick<HostBridge, "listModels" | "deleteModel" | "chooseFolder" | "inspectModelFolder">;

const FORMATS: Record<ModelInfo["format"], string> = { ctranslate2: "CTranslate2", safetensors: "original checkpoint", gguf: "GGUF" };
const SOURCES: Record<ModelInfo["source"], string> = { converted: "converted here", hub: "hub cache", folder: "your folder" };

function detailText(model: ModelInfo): string {
  const kind = model.kind === "whisper" ? "Whisper" : "LLM";
  return `${byteSizeText(model.size_bytes)} · ${kind} · ${FORMATS[model.format] ?? model.format} · ${SOURCES[model.source] ?? model.source}`;
}

/**
 * The models on this machine, each with its size, kind, format and where it lies; models are deleted
 * through the host without a question. Folders the user adds are model sources kept in the settings:
 * removing one forgets it and leaves its files alone.
 */
export function SettingsModels({ host, storage = localStorage }: { host: ModelsHost; storage?: Pick<Storage, "getItem" | "setItem"> }) {
  const [models, setModels] = useState<ModelInfo[]>([]);
  const [loading, setLoading] = useState(false);
  const [deleting, setDeleting] = useState<string | null>(null);
  const [failure, setFailure] = useState<string | null>(null);

  const refresh = useCallback(async () => {
    setLoading(true);
    const listed = await host.listModels(readModelFolders(storage)).catch(() => []);
    setModels(Array.isArray(listed) ? listed : []);
    setLoading(false);
  }, [host, storage]);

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

  const addFolder = async () => {
    setFailure(null);
    const folder = await host.chooseFolder("model-folder").catch(() => null);
    if (!folder) return;
    try {
      const found = await host.inspectModelFolder(folder);
      const folders = readModelFolders(storage);
      if (!folders.includes(found.path)) writeModelFolders(storage, [...folders, found.path]);
      await refresh();
    } catch (error) {
      setFailure(errorText(error));
    }
  };

  const forget = (path: string) => {
    writeModelFolders(storage, readModelFolders(storage).filter((folder) => folder !== path));
    setModels((current) => current.filter((model) => model.path !== path));
  };

  return (
    <section className="settings-section">
      <h3>
        <HardDrive size={16} aria-hidden="true" /> Manage Models
      </h3>
      <p className="muted">Whisper transcription models, the local AI models and your model folders on this machine.</p>
      {models.length === 0 ? (
        <p className="muted">No downloaded models found.</p>
      ) : (
        <ul className="settings-models">
          {models.map((model) => (
            <li key={model.path} className="settings-model">
              <div className="settings-model-text">
                <span className="settings-model-name" title={model.path}>
                  {model.name}
                </span>
                <span className="muted">{detailText(model)}</span>
              </div>
              {model.source === "folder" ? (
                <button
                  type="button"
                  className="icon-button"
                  title="Stop using this folder — its files stay where they are"
                  aria-label={`Remove folder ${model.name}`}
                  onClick={() => forget(model.path)}
                >
                  <X size={14} aria-hidden="true" />
                </button>
              ) : (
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
              )}
            </li>
          ))}
        </ul>
      )}
      {failure && <FailureNote notice={{ text: "That folder holds no model Quillcut can use.", details: failure }} />}
      <button
        type="button"
        className="button-secondary"
        title="Use a model folder copied to this machine: a CTranslate2 model, or an original Whisper checkpoint that is converted on first use"
        onClick={() => void addFolder()}
      >
        <FolderPlus size={14} aria-hidden="true" /> Add model folder…
      </button>
      <RefreshLink title="Refresh list of downloaded models" loading={loading} onClick={() => void refresh()} />
    </section>
  );
}
