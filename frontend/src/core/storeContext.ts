import type { EditorState } from "./documentModel";
import type { IdCounters } from "./idCounters";
import type { SettingsStorage } from "./zonePreviewPadding";

/** What the store's operations share: reading the state, the one update step, and the run's services. */
export interface StoreContext {
  get(): EditorState;
  /** Replaces the named top-level fields and notifies every subscriber. */
  update(changes: Partial<EditorState>): void;
  ids: IdCounters;
  settings: SettingsStorage;
  /** Milliseconds since 1970. */
  now(): number;
  random(): number;
}
