import type { EditorDocument } from "./documentModel";

export const HISTORY_LIMIT = 100;

/**
 * A linear history of earlier documents. Entries are references to immutable documents,
 * so a step costs one reference. Only the document enters it: playback, hover, selection
 * and progress are the live editor's and must never push edits out of the history.
 */
export class UndoHistory {
  private past: EditorDocument[] = [];
  private future: EditorDocument[] = [];

  get canUndo(): boolean {
    return this.past.length > 0;
  }

  get canRedo(): boolean {
    return this.future.length > 0;
  }

  /** Records the document an edit replaced; a new edit ends any redo. */
  record(before: EditorDocument): void {
    if (this.past.length >= HISTORY_LIMIT) this.past.shift();
    this.past.push(before);
    this.future = [];
  }

  /** Steps back n documents from `current`; null when there is nothing to undo. */
  undo(current: EditorDocument, steps = 1): EditorDocument | null {
    return step(this.past, this.future, current, steps);
  }

  /** Steps forward n documents from `current`; null when there is nothing to redo. */
  redo(current: EditorDocument, steps = 1): EditorDocument | null {
    return step(this.future, this.past, current, steps);
  }
}

/**
 * Moves up to n entries from the end of `from` to `to`: the oldest moved entry becomes
 * current, and `to` receives the current document and then the others nearest first, so
 * stepping the other way walks back one document at a time.
 */
function step(from: EditorDocument[], to: EditorDocument[], current: EditorDocument, steps: number): EditorDocument | null {
  const count = Math.floor(steps);
  if (from.length === 0 || !(count >= 1)) return null;
  const moved = from.splice(Math.max(0, from.length - count));
  to.push(current, ...moved.slice(1).reverse());
  return moved[0];
}
