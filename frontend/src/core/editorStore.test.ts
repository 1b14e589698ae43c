import { afterEach, describe, expect, it, vi } from "vitest";
import { createEditorStore } from "./editorStore";
import { evenWords, memoryStorage, storeWithMedia, word } from "./testFixtures";
import { zonesOf, zoneValue } from "./zoneKinds";
import { ZONE_PREVIEW_PADDING_KEY } from "./zonePreviewPadding";

afterEach(() => vi.restoreAllMocks());

describe("update contract", () => {
  it("notifies every update with the new and the previous state, even when nothing changes", () => {
    const store = storeWithMedia(10);
    const seen: [number, number][] = [];
    const unsubscribe = store.subscribe((state, previous) => seen.push([state.currentTime, previous.currentTime]));
    store.setCurrentTime(3);
    store.setCurrentTime(3);
    unsubscribe();
    store.setCurrentTime(4);
    expect(seen).toEqual([
      [3, 0],
      [3, 3],
    ]);
  });
});

describe("identifiers", () => {
  it("shares one counter between zones and markers that New Project does not reset", () => {
    const store = storeWithMedia(10);
    store.addZone("cut", 1, 2);
    store.addZone("mute", 1, 2);
    store.addTimelineMarker(1);
    store.reset();
    store.loadVideo("/media/other.mp4");
    store.setDuration(10);
    store.addZone("cut", 1, 2);
    store.addZone("gain", 2, 3, 1);
    expect([store.getState().cutRanges[0].id, store.getState().gainRanges[0].id]).toEqual(["cut_4", "gain_5"]);
  });

  it("gives silence trim groups their own counter", () => {
    const store = storeWithMedia(10);
    const settings = { minSilenceMs: 300, silenceDb: -40, preBufferMs: 0, postBufferMs: 0 };
    const first = store.applySilenceTrimGroup(undefined, [{ start: 1, end: 2, duration: 1 }], settings);
    const second = store.applySilenceTrimGroup("trimgrp_99", [{ start: 3, end: 4, duration: 1 }], settings);
    expect([first.groupId, second.groupId]).toEqual(["trimgrp_1", "trimgrp_2"]);
    expect(store.getState().cutRanges.map((cut) => cut.id)).toEqual(["cut_1", "cut_2"]);
  });
});

describe("zone guard", () => {
  it.each([
    ["a cut shorter than 0.01 s", 10, 2.0, 2.005, 0],
    ["a cut of exactly 0.01 s in media that long", 2.01, 2.0, 2.01, 1],
    ["any zone before the length is known", 0, 1, 2, 0],
    ["a start before 0", 10, -0.5, 2, 0],
    ["an end past the media", 10, 9, 10.5, 0],
    ["an end exactly at the media's end", 10, 9, 10, 1],
    ["a time that is not a number", 10, Number.NaN, 2, 0],
    ["an infinite end", 10, 1, Infinity, 0],
  ])("%s", (_case, duration, start, end, added) => {
    const store = storeWithMedia(duration);
    store.addZone("cut", start, end);
    store.addZone("mute", start, end);
    store.addZone("gain", start, end, 3);
    store.addZone("speed", start, end, 2);
    const { cutRanges, muteRanges, gainRanges, speedRanges } = store.getState();
    expect([cutRanges, muteRanges, gainRanges, speedRanges].map((list) => list.length)).toEqual([added, added, added, added]);
  });
});

describe("clamps", () => {
  // Within the bounds the export takes each kind's number in.
  it.each([
    ["speed", 10, 4],
    ["speed", 0.1, 0.25],
    ["speed", 1.5, 1.5],
    ["gain", 45, 40],
    ["gain", -75, -60],
    ["gain", 40, 40],
    ["gain", 30, 30],
  ] as const)("a %s of %s is kept as %s, on adding and on changing", (kind, value, stored) => {
    const store = storeWithMedia(10);
    store.addZone(kind, 1, 2, value);
    const [zone] = zonesOf(store.getState(), kind);
    expect(zoneValue(kind, zone)).toBe(stored);
    store.setZoneValue(kind, zone.id, 1);
    store.setZoneValue(kind, zone.id, value);
    expect(zoneValue(kind, zonesOf(store.getState(), kind)[0])).toBe(stored);
  });

  it.each([
    [40, 24],
    [-40, -24],
    [-6.5, -6.5],
    [Number.NaN, 0],
    [Infinity, 0],
  ])("a global gain of %s dB is stored as %s", (gain, stored) => {
    const store = storeWithMedia(10);
    store.setGlobalGainDb(5);
    store.setGlobalGainDb(gain);
    expect(store.getState().globalGainDb).toBe(stored);
  });

  it("refuses a zone gain that is not a number", () => {
    const store = storeWithMedia(10);
    store.addZone("gain", 1, 2, 6);
    store.addZone("gain", 3, 4, Number.NaN);
    const [range] = store.getState().gainRanges;
    store.setZoneValue("gain", range.id, Infinity);
    expect(store.getState().gainRanges).toEqual([{ id: range.id, start: 1, end: 2, gainDb: 6 }]);
  });
});

describe("zone updates and removal", () => {
  it("changes and removes by id and leaves the list alone for an unknown id", () => {
    const store = storeWithMedia(10);
    store.addZone("mute", 1, 2);
    store.addZone("mute", 3, 4);
    const [first, second] = store.getState().muteRanges;
    store.updateZoneBounds("mute", second.id, 5, 9);
    store.removeZone("mute", first.id);
    const before = store.getState().muteRanges;
    store.updateZoneBounds("mute", "mute_404", 0, 1);
    store.removeZone("mute", "mute_404");
    expect(store.getState().muteRanges).toBe(before);
    expect(before).toEqual([{ id: second.id, start: 5, end: 9 }]);
  });
});

describe("mark points", () => {
  it.each([
    [Infinity, 4],
    [Number.NaN, 4],
    [null, null],
    [0, 0],
  ])("setting %s leaves %s", (value, expected) => {
    const store = storeWithMedia(10);
    store.setMarkInTime(4);
    store.setMarkOutTime(4);
    store.setMarkInTime(value);
    store.setMarkOutTime(value);
    expect([store.getState().markInTime, store.getState().markOutTime]).toEqual([expected, expected]);
  });
});

describe("markers", () => {
  it("ignores markers past the end, keeps equal times in insertion order and re-sorts on change", () => {
    const store = storeWithMedia(10);
    store.addTimelineMarker(5, "B", "#ffffff");
    store.addTimelineMarker(2);
    store.addTimelineMarker(5, "C");
    store.addTimelineMarker(10.5, "too late");
    const [early] = store.getState().timelineMarkers;
    expect(early).toEqual({ id: "marker_2", time: 2, label: "Marker", color: "#6366f1" });
    store.updateTimelineMarker(early.id, { time: 7, label: "Moved" });
    expect(store.getChapters()).toEqual([
      { markerId: "marker_1", label: "B", startTime: 5 },
      { markerId: "marker_3", label: "C", startTime: 5 },
      { markerId: "marker_2", label: "Moved", startTime: 7 },
    ]);
  });
});

describe("appended clips and music", () => {
  it.each([
    [-1, ["a", "b", "c"]],
    [2, ["c", "b", "a"]],
    [3, ["a", "b", "c"]],
    [1, ["b", "a", "c"]],
  ])("moving the first of three clips by %s gives %s", (offset, order) => {
    const store = storeWithMedia(10);
    for (const name of ["a", "b", "c"]) store.addAdditionalClip(`/clips/${name}.mp4`, name);
    store.reorderAdditionalClip(store.getState().additionalClips[0].id, offset);
    expect(store.getState().additionalClips.map((clip) => clip.label)).toEqual(order);
  });

  it.each([
    ["/clips/intro.mp4", undefined, "intro.mp4"],
    ["C:\\clips\\outro.mov", "", "outro.mov"],
    ["/clips/", undefined, "Clip"],
    ["/clips/intro.mp4", "Intro", "Intro"],
  ])("labels a clip at %s given %s as %s", (path, label, expected) => {
    const store = storeWithMedia(10);
    store.addAdditionalClip(path, label);
    const [clip] = store.getState().additionalClips;
    expect(clip.label).toBe(expected);
    expect(clip.id).toMatch(/^clip_\d+_[0-9a-z]{4}$/);
  });

  it("never repeats a clip id, even with the same time and random draw", () => {
    const store = createEditorStore({ settings: memoryStorage(), now: () => 1000, random: () => 0.5 });
    store.addAdditionalClip("/a.mp4");
    store.addAdditionalClip("/b.mp4");
    const ids = store.getState().additionalClips.map((clip) => clip.id);
    expect(new Set(ids).size).toBe(2);
  });

  it("takes music only with a path and changes only music that exists", () => {
    const store = storeWithMedia(10);
    store.updateBackgroundMusic({ volumeDb: -3 });
    expect(store.getState().backgroundMusic).toBeNull();
    const music = { path: "/m.mp3", volumeDb: -10, duckingEnabled: true, duckingDb: 6, duckingAttackMs: 10, duckingReleaseMs: 200 };
    store.setBackgroundMusic(music);
    store.updateBackgroundMusic({ volumeDb: -3 });
    expect(store.getState().backgroundMusic).toEqual({ ...music, volumeDb: -3 });
    store.setBackgroundMusic({ ...music, path: "" });
    expect(store.getState().backgroundMusic).toBeNull();
  });
});

describe("transcript", () => {
  const spoken = [word("a", 0, 1, "S1"), word("b", 1, 2, "S1"), word("c", 2, 3, "S2"), word("d", 3, 4, "S2")];

  it("takes in a transcription with fresh start indices and keeps zones", () => {
    const store = storeWithMedia(10);
    store.addZone("cut", 1, 2);
    store.setSelectedWordIndices([0]);
    store.setTranscription({
      words: spoken,
      segments: [
        { id: 0, start: 0, end: 2, text: "a b", words: spoken.slice(0, 2), speaker: "S1" },
        { id: 1, start: 2, end: 4, text: "c d", words: spoken.slice(2), speaker: "S2" },
      ],
      language: "de",
    });
    const state = store.getState();
    expect(state.segments.map((s) => s.globalStartIndex)).toEqual([0, 2]);
    expect([state.language, state.selectedWordIndices, state.cutRanges.length]).toEqual(["de", [], 1]);
    store.setTranscription({ words: [], segments: [], language: "fr" });
    expect([store.getState().words, store.getState().segments, store.getState().language]).toEqual([[], [], "de"]);
  });

  it.each([
    ["removes words 5 to 7 when replaced by nothing", 5, 7, [], ["w0", "w1", "w2", "w3", "w4", "w8", "w9"]],
    ["splices in any number of words", 2, 2, [word("x", 2, 2.4), word("y", 2.4, 2.8)], ["w0", "w1", "x", "y", "w3"]],
  ])("%s", (_case, from, to, replacement, expected) => {
    const store = storeWithMedia(20, evenWords(10));
    store.replaceWordRange(from, to, replacement);
    const { words, segments } = store.getState();
    expect(words.map((w) => w.word).slice(0, expected.length)).toEqual(expected);
    expect(segments).toHaveLength(1);
    expect(segments[0]).toMatchObject({ id: 0, start: 0, globalStartIndex: 0, text: words.map((w) => w.word).join(" ") });
  });

  it.each([
    [7, 5, "replaceWordRange: startIndex > endIndex"],
    [-1, 2, "replaceWordRange: startIndex out of bounds"],
    [0, 10, "replaceWordRange: endIndex out of bounds"],
  ])("refuses a replacement of %s..%s with a warning", (from, to, message) => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const store = storeWithMedia(20, evenWords(10));
    const before = store.getState();
    store.replaceWordRange(from, to, []);
    expect(store.getState().words).toBe(before.words);
    expect(warn).toHaveBeenCalledWith("[Assertion] (prod silenced):", message);
  });

  it("rebuilds segments by speaker, numbered by position", () => {
    const store = storeWithMedia(10, spoken);
    store.replaceWordRange(3, 3, [word("e", 3, 4, "S1")]);
    expect(store.getState().segments.map((s) => [s.id, s.speaker, s.text, s.globalStartIndex, s.start, s.end])).toEqual([
      [0, "S1", "a b", 0, 0, 2],
      [1, "S2", "c", 2, 2, 3],
      [2, "S1", "e", 3, 3, 4],
    ]);
  });

  it("edits one word's text in the word list and in its segment", () => {
    const store = storeWithMedia(10);
    store.setTranscription({
      words: spoken,
      segments: [
        { id: 0, start: 0, end: 2, text: "a b", words: spoken.slice(0, 2) },
        { id: 1, start: 2, end: 4, text: "c d", words: spoken.slice(2) },
      ],
      language: "en",
    });
    store.updateWordText(2, "see");
    store.updateWordText(4, "out of range");
    store.updateWordText(0, "");
    const { words, segments } = store.getState();
    expect(words.map((w) => w.word)).toEqual(["a", "b", "see", "d"]);
    expect(segments[1]).toMatchObject({ text: "see d", start: 2, end: 4 });
    expect(segments[1].words[0]).toBe(words[2]);
    expect(segments[0]).toBe(store.getState().segments[0]);
  });

  it("cuts the selected words as one range and clears the selection even when the cut is refused", () => {
    const store = storeWithMedia(20, evenWords(10));
    store.setSelectedWordIndices([4, 2, 3]);
    store.deleteSelectedWords();
    expect(store.getState().cutRanges.map(({ start, end }) => [start, end])).toEqual([[2, 4.8]]);
    store.setDuration(3);
    store.setSelectedWordIndices([5]);
    store.deleteSelectedWords();
    expect([store.getState().cutRanges.length, store.getState().selectedWordIndices]).toEqual([1, []]);
  });

  it.each([
    [true, undefined, undefined, 0, "Transcribing..."],
    [false, undefined, undefined, 100, ""],
    [true, 40, "Loading model", 40, "Loading model"],
  ])("setTranscribing(%s, %s, %s) gives %s and %s", (active, progress, status, expectedProgress, expectedStatus) => {
    const store = storeWithMedia(10);
    store.setTranscribing(active, progress, status);
    const state = store.getState();
    expect([state.isTranscribing, state.transcriptionProgress, state.transcriptionStatus]).toEqual([active, expectedProgress, expectedStatus]);
  });
});

describe("silence trim groups", () => {
  const settings = (preBufferMs: number, postBufferMs: number) => ({ minSilenceMs: 300, silenceDb: -40, preBufferMs, postBufferMs });

  it.each([
    ["shrinks a 0.5 s pause by both buffers", 80, 120, [{ start: 1, end: 1.5, duration: 0.5 }], 10, [[1.08, 1.38]]],
    ["drops a pause the buffers swallow", 300, 250, [{ start: 1, end: 1.5, duration: 0.5 }], 10, []],
    ["bounds a pause by the media's end", 0, 0, [{ start: 9, end: 12, duration: 3 }], 10, [[9, 10]]],
    ["leaves a pause unbounded while the length is unknown", 0, 0, [{ start: 9, end: 12, duration: 3 }], 0, [[9, 12]]],
  ])("%s", (_case, pre, post, ranges, duration, expected) => {
    const store = storeWithMedia(duration);
    const { appliedCount } = store.applySilenceTrimGroup(undefined, ranges, settings(pre, post));
    const cuts = store.getState().cutRanges.map(({ start, end }) => [start, end]);
    expect(cuts).toHaveLength(expected.length);
    cuts.forEach((cut, i) => expect(cut.map((t, j) => t - expected[i][j]).every((d) => Math.abs(d) < 1e-9)).toBe(true));
    expect(appliedCount).toBe(expected.length);
  });

  it("re-applies a group in place of exactly its own cuts, after all other cuts, keeping its creation time", () => {
    let now = Date.UTC(2026, 11, 14, 8, 4, 19);
    const store = storeWithMedia(30, [], () => now);
    const { groupId } = store.applySilenceTrimGroup(undefined, [{ start: 1, end: 2, duration: 1 }], settings(0, 0));
    store.applySilenceTrimGroup(undefined, [{ start: 20, end: 21, duration: 1 }], settings(0, 0));
    store.addZone("cut", 5, 6);
    now += 60_000;
    store.applySilenceTrimGroup(groupId, [{ start: 10, end: 11, duration: 1 }, { start: 12, end: 13, duration: 1 }], settings(0, 0));
    const { cutRanges, silenceTrimGroups } = store.getState();
    expect(cutRanges.map((cut) => [cut.start, cut.trimGroupId])).toEqual([
      [20, "trimgrp_2"],
      [5, undefined],
      [10, groupId],
      [12, groupId],
    ]);
    expect(silenceTrimGroups[0]).toMatchObject({
      id: groupId,
      createdAt: "2026-12-14T08:04:19.000Z",
      updatedAt: "2026-12-14T08:05:19.000Z",
    });
    store.removeSilenceTrimGroup(groupId);
    expect(store.getState().cutRanges.map((cut) => cut.start)).toEqual([20, 5]);
    expect(store.getState().silenceTrimGroups.map((group) => group.id)).toEqual(["trimgrp_2"]);
  });
});

describe("opening media and New Project", () => {
  it("ignores an empty path and percent-encodes the media address", () => {
    const store = createEditorStore({ settings: memoryStorage() });
    store.loadVideo("");
    expect(store.getState().videoPath).toBeNull();
    store.setBackendUrl("http://127.0.0.1:9000");
    store.loadVideo("/media/my talk #2.mp4");
    expect(store.getState().videoUrl).toBe("http://127.0.0.1:9000/file?path=%2Fmedia%2Fmy%20talk%20%232.mp4");
  });

  it("replaces the whole state, keeping the service address and the padding on open and on reset", () => {
    const store = storeWithMedia(10, evenWords(3));
    store.setBackendUrl("http://127.0.0.1:9000");
    store.setZonePreviewPaddingSeconds(2);
    store.setProjectFilePath("/p/a.ruro");
    store.loadVideo("/media/next.mp4");
    expect(store.getState()).toMatchObject({ words: [], duration: 0, projectFilePath: null, backendUrl: "http://127.0.0.1:9000", zonePreviewPaddingSeconds: 2 });
    store.reset();
    expect(store.getState()).toMatchObject({ videoPath: null, videoUrl: null, backendUrl: "http://127.0.0.1:9000", zonePreviewPaddingSeconds: 2 });
  });
});

describe("zones by kind", () => {
  it.each([
    ["cut", "cutRanges", {}],
    ["mute", "muteRanges", {}],
    ["gain", "gainRanges", { gainDb: -6 }],
    ["speed", "speedRanges", { speed: 1.5 }],
  ] as const)("a %s zone is added, resized and removed through its kind", (kind, list, extra) => {
    const store = storeWithMedia(10);
    store.addZone(kind, 1, 2, kind === "gain" ? -6 : 1.5);
    const [zone] = store.getState()[list];
    expect(zone).toMatchObject({ start: 1, end: 2, ...extra });
    store.updateZoneBounds(kind, zone!.id, 1.5, 3);
    expect(store.getState()[list][0]).toMatchObject({ start: 1.5, end: 3 });
    store.removeZone(kind, zone!.id);
    expect(store.getState()[list]).toEqual([]);
  });
});

describe("relocating moved media", () => {
  it("keeps the document, points it at the new path and forgets the old length", () => {
    const store = storeWithMedia(10, evenWords(3));
    store.addZone("cut", 1, 2);
    store.relocateMedia("/moved/talk.mp4");
    expect(store.getState()).toMatchObject({
      videoPath: "/moved/talk.mp4",
      videoUrl: "http://127.0.0.1:8123/file?path=%2Fmoved%2Ftalk.mp4",
      duration: 0,
    });
    expect(store.getState().words).toHaveLength(3);
    expect(store.getState().cutRanges).toHaveLength(1);
  });

  it("does nothing without media or without a path", () => {
    const store = createEditorStore({ settings: memoryStorage() });
    store.relocateMedia("/moved/talk.mp4");
    expect(store.getState().videoPath).toBeNull();
    const open = storeWithMedia(10);
    open.relocateMedia("");
    expect(open.getState().videoPath).not.toBe("");
  });
});

describe("zone preview padding", () => {
  it.each([
    [undefined, 1],
    ["", 1],
    ["25", 10],
    ["abc", 1],
    ["-3", 0],
    ["2.5", 2.5],
  ])("a stored %s starts the store at %s", (stored, expected) => {
    const settings = memoryStorage(stored === undefined ? {} : { [ZONE_PREVIEW_PADDING_KEY]: stored });
    expect(createEditorStore({ settings }).getState().zonePreviewPaddingSeconds).toBe(expected);
  });

  it("writes the clamped value back and ignores values that are not finite", () => {
    const settings = memoryStorage();
    const store = createEditorStore({ settings });
    store.setZonePreviewPaddingSeconds(12);
    store.setZonePreviewPaddingSeconds(Number.NaN);
    expect([store.getState().zonePreviewPaddingSeconds, settings.getItem(ZONE_PREVIEW_PADDING_KEY)]).toEqual([10, "10"]);
  });
});
