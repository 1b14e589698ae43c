import { createStore, type StoreApi } from "zustand/vanilla";
import { documentOperations } from "./documentOperations";
import { editLabel } from "./editLabel";
import {
  documentChanged,
  documentOf,
  initialState,
  type EditorDocument,
  type EditorState,
  type KeepSegment,
} from "./documentModel";
import { IdCounters } from "./idCounters";
import { getWordAtTime, keptSpans } from "./keepSegments";
import { markerOperations } from "./markerOperations";
import { outputOperations } from "./outputOperations";
import { playbackOperations } from "./playbackOperations";
import type { StoreContext } from "./storeContext";
import { transcriptOperations } from "./transcriptOperations";
import { UndoHistory } from "./undoHistory";
import { readZonePreviewPadding, type SettingsStorage } from "./zonePreviewPadding";
import { zoneOperations } from "./zoneOperations";

export interface EditorStoreOptions {
  /** The local settings storage the padding setting lives in. */
  settings?: SettingsStorage;
  now?: () => number;
  random?: () => number;
  /** The processing service's address; none until the host has named it. */
  backendUrl?: string;
}

type Operations = ReturnType<typeof documentOperations> &
  ReturnType<typeof transcriptOperations> &
  ReturnType<typeof playbackOperations> &
  ReturnType<typeof zoneOperations> &
  ReturnType<typeof markerOperations> &
  ReturnType<typeof outputOperations>;

/**
 * The editor's one store: the document and the transient state, every operation on them,
 * and the undo history. Views read with getState or subscribe (it fits zustand's
 * `useStore`) and change things only through the operations.
 */
export interface EditorStore extends Operations, Pick<StoreApi<EditorState>, "getState" | "getInitialState" | "subscribe"> {
  /** The kept source ranges: the media less the union of the cut ranges. */
  getKeepSegments(): KeepSegment[];
  /** The global index of the word at time t, −1 without words. */
  getWordAtTime(t: number): number;
  undo(steps?: number): void;
  redo(steps?: number): void;
  /** Hears every undo and redo that changed the document, with what the step did; returns the disposer. */
  onHistoryStep(listener: (step: HistoryStep) => void): () => void;
  /**
   * Opens a history group: until the returned function closes it, all document changes
   * together make one undo step (a drag on the timeline, a flow that sets several fields).
   */
  beginHistoryGroup(): () => void;
  /** A mark of the document as it stands now, for `amendEdit`. */
  editMark(): number;
  /**
   * Runs `apply`, whose document changes complete the edit that led to `mark` (the service's answer to
   * it, such as a corrected word's new edges): while the document has not changed since the mark, they
   * fold into that edit's undo step; after other changes they make a step of their own.
   */
  amendEdit(mark: number, apply: () => void): void;
  canUndo(): boolean;
  canRedo(): boolean;
}

/** One undo or redo as people read it: "Undo" with "cut 3 words". */
export interface HistoryStep {
  direction: "Undo" | "Redo";
  label: string;
}

export function createEditorStore(options: EditorStoreOptions = {}): EditorStore {
  const settings = options.settings ?? window.localStorage;
  const api = createStore<EditorState>(() => initialState(options.backendUrl ?? "", readZonePreviewPadding(settings)));
  const history = new UndoHistory();

  let openGroups = 0;
  let groupRecorded = false;
  // Counts the document's changes, undo and redo included; an amendment folds into the step it completes only while it is unchanged.
  let changes = 0;
  let amending = false;

  // Every update is applied and notified; only one that changes the document is an undo step.
  const update = (next: Partial<EditorState>) => {
    const before = api.getState();
    api.setState(next);
    if (!documentChanged(before, api.getState())) return;
    changes++;
    if (groupRecorded || amending) return;
    history.record(documentOf(before));
    groupRecorded = openGroups > 0;
  };

  const amendEdit = (mark: number, apply: () => void) => {
    amending = mark === changes && history.canUndo;
    try {
      apply();
    } finally {
      amending = false;
    }
  };

  const beginHistoryGroup = () => {
    openGroups++;
    let open = true;
    return () => {
      if (!open) return;
      open = false;
      openGroups--;
      if (openGroups === 0) groupRecorded = false;
    };
  };

  // Restoring brings back the document and keeps the live playback, progress and settings.
  // Selection and hover address words by index, so they go when the word list changes.
  const restore = (document: EditorDocument | null) => {
    if (!document) return;
    changes++;
    const wordsChanged = document.words !== api.getState().words;
    api.setState(wordsChanged ? { ...document, selectedWordIndices: [], hoveredWordIndex: null } : document);
  };

  const stepListeners = new Set<(step: HistoryStep) => void>();
  // The label names the step walked over: undo goes from the restored document to the current one, redo back.
  const walk = (direction: HistoryStep["direction"], steps: number) => {
    const current = documentOf(api.getState());
    const restored = direction === "Undo" ? history.undo(current, steps) : history.redo(current, steps);
    if (!restored) return;
    restore(restored);
    const label = direction === "Undo" ? editLabel(restored, current) : editLabel(current, restored);
    for (const listener of stepListeners) listener({ direction, label });
  };

  const ctx: StoreContext = {
    get: api.getState,
    update,
    ids: new IdCounters(),
    settings,
    now: options.now ?? Date.now,
    random: options.random ?? Math.random,
  };

  return {
    getState: api.getState,
    getInitialState: api.getInitialState,
    subscribe: api.subscribe,
    ...documentOperations(ctx),
    ...transcriptOperations(ctx),
    ...playbackOperations(ctx),
    ...zoneOperations(ctx),
    ...markerOperations(ctx),
    ...outputOperations(ctx),
    getKeepSegments() {
      const { cutRanges, duration } = api.getState();
      return keptSpans(cutRanges, duration);
    },
    getWordAtTime: (t) => getWordAtTime(api.getState().words, t),
    undo: (steps = 1) => walk("Undo", steps),
    redo: (steps = 1) => walk("Redo", steps),
    onHistoryStep(listener) {
      stepListeners.add(listener);
      return () => stepListeners.delete(listener);
    },
    beginHistoryGroup,
    editMark: () => changes,
    amendEdit,
    canUndo: () => history.canUndo,
    canRedo: () => history.canRedo,
  };
}
