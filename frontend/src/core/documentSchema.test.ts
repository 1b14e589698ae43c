import { describe, expect, it } from "vitest";
import { autosavePayload, readRecovery, recoverAutosave } from "./autosave";
import { DOCUMENT_SCHEMA, INITIAL_FIELDS, storedForm, UNSAVED_FIELDS } from "./documentSchema";
import { documentSnapshot, liveSnapshotReader } from "./documentSnapshot";
import type { EditorStore } from "./editorStore";
import { mediaUrl } from "./mediaAddress";
import { parseProjectText, projectText } from "./projectFile";
import { emptyStore, fixedNow, loadable, storeWithEverything } from "./testFixtures";

type FieldName = keyof typeof DOCUMENT_SCHEMA;
const FIELDS = Object.keys(DOCUMENT_SCHEMA) as FieldName[];
const descriptor = (name: FieldName) => DOCUMENT_SCHEMA[name] as { file: unknown; autosave: boolean; unsaved: boolean; undo: boolean };

/** A document with every field away from its initial value, so each one's journey shows. */
function everything(): EditorStore {
  const store = storeWithEverything();
  store.setMarkInTime(2);
  store.setMarkOutTime(7);
  return store;
}

const opened = (text: string): EditorStore => {
  const parsed = parseProjectText(text);
  if (!parsed.ok) throw new Error(parsed.error);
  const store = emptyStore();
  store.loadProject(parsed.value);
  return store;
};

describe("the document schema", () => {
  const source = everything();
  const original = source.getState();
  const payload = autosavePayload(original, fixedNow());

  /** The autosave's members with one set back to its initial value. */
  const payloadWithout = (name: FieldName): Record<string, unknown> => ({
    ...JSON.parse(payload),
    [name]: INITIAL_FIELDS[name],
    // Segments must hold the words, so the words go only together with them.
    ...(name === "words" && { segments: [] }),
  });

  it.each(FIELDS)("has a fixture value for %s away from its initial one", (name) => {
    expect(original[name]).not.toEqual(INITIAL_FIELDS[name]);
  });

  it.each(FIELDS)("takes %s through save and open as the project file carries it", (name) => {
    const state = opened(projectText(source.saveProject())).getState();
    if (descriptor(name).file) expect(state[name]).toEqual(original[name]);
    else if (name === "videoUrl") expect(state.videoUrl).toBe(mediaUrl(state.backendUrl, state.videoPath!));
    else expect(state[name]).toEqual(INITIAL_FIELDS[name]);
  });

  it.each(FIELDS)("takes %s through autosave and recovery as the autosave carries it", (name) => {
    const recovery = readRecovery(payload, fixedNow())!;
    const store = emptyStore();
    recoverAutosave(store, recovery.payload);
    const expected = descriptor(name).autosave || name === "videoUrl" ? original[name] : INITIAL_FIELDS[name];
    expect(store.getState()[name]).toEqual(expected);
  });

  it.each(FIELDS.filter((name) => name !== "videoUrl"))(
    "counts a change of %s as unsaved, and undoes it, exactly as the schema says",
    (name) => {
      const store = emptyStore();
      store.loadProject(loadable(JSON.parse(payload)));
      const before = store.getState();
      store.loadProject(loadable(payloadWithout(name)));
      const changed = store.getState();
      expect(changed[name]).toEqual(INITIAL_FIELDS[name]);
      expect(documentSnapshot(changed) !== documentSnapshot(before)).toBe(descriptor(name).unsaved);
      store.undo();
      expect(store.getState()[name]).toEqual(descriptor(name).undo ? before[name] : changed[name]);
    },
  );

  it("snapshots the stored form of every unsaved field, also after edits that keep most entries", () => {
    const store = everything();
    const read = liveSnapshotReader();
    const whole = () => JSON.stringify(Object.fromEntries(UNSAVED_FIELDS.map((name) => [name, storedForm(name, store.getState()[name])])));
    const step = () => ({ live: read(store.getState()), fresh: documentSnapshot(store.getState()), whole: whole() });
    const steps = [step()];
    store.updateWordText(1, "here");
    steps.push(step());
    store.updateZoneBounds("cut", store.getState().cutRanges[0]!.id, 0.5, 1.2);
    steps.push(step());
    for (const { live, fresh, whole } of steps) expect([live, fresh]).toEqual([whole, whole]);
    expect(new Set(steps.map((s) => s.whole)).size).toBe(3);
  });

  it.each(FIELDS.filter((name) => !["videoUrl", "markInTime", "markOutTime"].includes(name)))(
    "refuses a project whose %s has the wrong type, naming the field",
    (name) => {
      const wrong = typeof INITIAL_FIELDS[name] === "number" ? "x" : 42;
      const result = parseProjectText(JSON.stringify({ videoPath: "/v.mp4", [name]: wrong }));
      expect(result.ok ? "accepted" : result.error).toMatch(new RegExp(`^The project's ${name} must be `));
    },
  );
});
