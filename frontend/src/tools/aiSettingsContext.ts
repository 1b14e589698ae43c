import { createContext, useContext } from "react";
import { useStore } from "zustand";
import type { AiSettingsState, AiSettingsStore } from "./aiSettingsStore";

export const AiSettingsContext = createContext<AiSettingsStore | null>(null);

/** The AI settings store of the view tree. */
export function useAiSettingsStore(): AiSettingsStore {
  const store = useContext(AiSettingsContext);
  if (!store) throw new Error("useAiSettingsStore outside an AiSettingsContext");
  return store;
}

/** One field (or derived value) of the AI settings; the view redraws when it changes. */
export function useAiSettings<T>(selector: (state: AiSettingsState) => T): T {
  return useStore(useAiSettingsStore(), selector);
}
