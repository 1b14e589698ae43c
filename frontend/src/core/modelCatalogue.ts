import { useEffect, useState } from "react";
import { serviceClient, type ServiceModels } from "../platform/serviceClient";
import { defaultRecognitionModelValues } from "../platform/serviceSchema";
import { lastPathComponent } from "./additionalClips";

/** A recognition model the engine offers, as the service's catalogue describes it. */
export type RecognitionModel = ServiceModels["RecognitionModel"];

/** The model a transcription uses until the user chooses another, as the engine names it. */
export const DEFAULT_TRANSCRIPTION_MODEL: string = defaultRecognitionModelValues[0];

/** Where the folders the user added as model sources are kept: a JSON list of absolute paths. */
export const MODEL_FOLDERS_KEY = "quillcut:modelFolders";

export interface ModelGroup {
  label: string;
  models: [value: string, text: string][];
}

const LANGUAGE_GROUPS: [RecognitionModel["languages"], string][] = [
  ["multilingual", "Multilingual (any language)"],
  ["English", "English-only (faster & more accurate for English)"],
];

/** A model's short name: a catalogue name as it is, a folder of the user's by its last part. */
export function modelLabel(model: string): string {
  return model.startsWith("/") ? lastPathComponent(model.replace(/\/+$/, "")) : model;
}

/** The choices of a model list: the catalogue by language, then the user's folders; a current model found in neither is kept. */
export function modelGroups(catalogue: readonly RecognitionModel[], folders: readonly string[], current: string): ModelGroup[] {
  const groups = LANGUAGE_GROUPS.map(([languages, label]) => ({
    label,
    models: catalogue.filter((m) => m.languages === languages).map((m): [string, string] => [m.name, `${m.name} — ${m.size} · ${m.note}`]),
  }));
  groups.push({ label: "Your model folders", models: folders.map((folder): [string, string] => [folder, `${modelLabel(folder)} — ${folder}`]) });
  const listed = groups.some((group) => group.models.some(([value]) => value === current));
  if (!listed) groups.unshift({ label: "Current", models: [[current, modelLabel(current)]] });
  return groups.filter((group) => group.models.length > 0);
}

/** The folders the user added, from the settings; anything that is not a list of paths counts as none. */
export function readModelFolders(storage: Pick<Storage, "getItem">): string[] {
  try {
    const stored: unknown = JSON.parse(storage.getItem(MODEL_FOLDERS_KEY) ?? "[]");
    return Array.isArray(stored) ? stored.filter((f): f is string => typeof f === "string" && f.startsWith("/")) : [];
  } catch {
    return [];
  }
}

export function writeModelFolders(storage: Pick<Storage, "setItem">, folders: readonly string[]): void {
  storage.setItem(MODEL_FOLDERS_KEY, JSON.stringify(folders));
}

/** The service's catalogue of recognition models; empty until it answers, and when it cannot. */
export function useModelCatalogue(backendUrl: string, fetchImpl: typeof fetch = fetch): RecognitionModel[] {
  const [catalogue, setCatalogue] = useState<RecognitionModel[]>([]);
  useEffect(() => {
    let current = true;
    void (async () => {
      try {
        const response = await serviceClient(backendUrl, fetchImpl).modelCatalogue();
        if (response.ok && current) setCatalogue((await response.json()).models);
      } catch {
        // No service: the list offers the current model only.
      }
    })();
    return () => {
      current = false;
    };
  }, [backendUrl, fetchImpl]);
  return catalogue;
}
