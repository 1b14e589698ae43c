import { execFileSync } from "node:child_process";
import { resolve } from "node:path";
import { describe, expect, it } from "vitest";
import { parseProjectText } from "./projectFile";
import { storeWithMedia } from "./testFixtures";

const root = resolve(__dirname, "../../..");

/** A project as the batch command writes it: filler cuts and one silence trim pass over a 20 s file. */
function batchProject(): string {
  const script = `
import sys
from pathlib import Path
from engine.edit.project_file import Project, TrimGroup, project_record
from engine.audio.silence import Pause
from engine.edit.silence_trim import TrimSettings, trim_cuts
from engine.edit.spans import Span
import json
words = [{"word": w, "start": i * 1.0, "end": i * 1.0 + 0.6, "confidence": 0.9} for i, w in enumerate(["So", "um,", "we", "start."])]
settings = TrimSettings(min_silence_ms=300, silence_db=-40, pre_buffer_ms=50, post_buffer_ms=-20)
pauses = (Pause(4.0, 6.5), Pause(10.0, 10.05), Pause(18.0, 20.5))
group = TrimGroup(pauses, settings, tuple(trim_cuts(pauses, settings, 20.0)))
transcript = {"words": words, "segments": [{"id": 0, "start": 0.0, "end": 3.6, "text": "So um, we start.", "words": words}], "language": "en"}
project = Project(Path("/media/talk.mp4"), transcript, "tiny.en", cuts=(Span(1.0, 1.6),), trim_groups=(group,))
print(json.dumps(project_record(project, "2026-01-02T03:04:05.000Z"), indent=2))
`;
  return execFileSync(`${root}/.venv/bin/python`, ["-c", script], { env: { ...process.env, PYTHONPATH: `${root}/backend` } }).toString();
}

describe("a project written by the batch command", () => {
  it("loads whole, re-applies its trim pass to the same cuts and saves with the same members", () => {
    const text = batchProject();
    const parsed = parseProjectText(text);
    if (!parsed.ok) throw new Error(parsed.error);
    const store = storeWithMedia(20);
    expect(store.loadProject(parsed.value)).toBe(0);

    const state = store.getState();
    const written = JSON.parse(text) as { cutRanges: unknown[] };
    expect(state.cutRanges).toEqual(written.cutRanges);
    expect(state.words.map((w) => w.word)).toEqual(["So", "um,", "we", "start."]);
    expect(state.transcriptionModel).toBe("tiny.en");

    // The editor builds the pass's cuts anew from its pauses and settings, bounded by the media's
    // length once the player reports it: the same times come out.
    store.setDuration(20);
    const [group] = state.silenceTrimGroups;
    const cutsOf = () => store.getState().cutRanges.filter((c) => c.trimGroupId === group!.id).map((c) => [c.start, c.end]);
    const before = cutsOf();
    store.applySilenceTrimGroup(group!.id, group!.sourceRanges, group!.settings);
    expect(cutsOf()).toEqual(before.map(([start, end]) => [expect.closeTo(start!, 9), expect.closeTo(end!, 9)]));
    expect(before).toHaveLength(3);

    expect(Object.keys(store.saveProject())).toEqual(Object.keys(JSON.parse(text)));
  });
});
