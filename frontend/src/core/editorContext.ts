import { createContext, useContext } from "react";
import { useStore } from "zustand";
import type { EditorState } from "./documentModel";
import type { EditorStore } from "./editorStore";

export const EditorStoreContext = createContext<EditorStore | null>(null);

/** The editor store of the view tree. */
export function useEditorStore(): EditorStore {
  const store = useContext(EditorStoreContext);
  if (!store) throw new Error("useEditorStore outside an EditorStoreContext");
  return store;
}

/** One field (or derived value) of the editor state; the view redraws when it changes. */
export function useEditor<T>(selector: (state: EditorState) => T): T {
  return useStore(useEditorStore(), selector);
}
