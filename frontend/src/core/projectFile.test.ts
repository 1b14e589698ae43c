import { describe, expect, it } from "vitest";
import { newBackgroundMusic } from "./documentModel";
import { parseProjectText, projectName, projectSavePath, projectText, quickSaveProposedPath } from "./projectFile";
import { emptyStore, storeWithEverything, storeWithMedia, word } from "./testFixtures";

const WORD = word("a", 0, 1);

const loadText = (text: string, store = emptyStore()) => {
  const parsed = parseProjectText(text);
  if (!parsed.ok) throw new Error(parsed.error);
  return { store, dropped: store.loadProject(parsed.value) };
};

describe("project record", () => {
  it("writes the members in file order, segments without their start index, timestamps of the save", () => {
    const record = storeWithEverything().saveProject();
    expect(Object.keys(record)).toEqual([
      "version", "videoPath", "exportedAudioPath", "transcriptionModel", "words", "segments", "cutRanges", "muteRanges",
      "gainRanges", "speedRanges", "globalGainDb", "silenceTrimGroups", "timelineMarkers", "language", "createdAt",
      "modifiedAt", "zoomConfig", "additionalClips", "backgroundMusic",
    ]);
    expect(record.segments.every((segment) => !("globalStartIndex" in segment))).toBe(true);
    expect([record.version, record.createdAt, record.modifiedAt]).toEqual([1, "2026-12-14T08:04:19.000Z", "2026-12-14T08:04:19.000Z"]);
  });

  it("leaves out the optional members that are not set, and refuses without media", () => {
    const record = storeWithMedia(10).saveProject();
    expect(["exportedAudioPath", "transcriptionModel", "backgroundMusic"].filter((key) => key in record)).toEqual([]);
    expect(() => emptyStore().saveProject()).toThrow("No video loaded");
  });

  it("loads back identical, with segment start indices recomputed", () => {
    const saved = storeWithEverything().saveProject();
    const { store, dropped } = loadText(projectText(saved));
    expect(dropped).toBe(0);
    expect(store.saveProject()).toEqual(saved);
    expect(store.getState().segments.map((s) => s.globalStartIndex)).toEqual([0, 2]);
    expect(store.getState().videoUrl).toBe("http://127.0.0.1:8123/file?path=%2Fmedia%2Ftalk.mp4");
  });

  it("loads a version 2 file like version 1, ignoring unknown members", () => {
    const saved = storeWithEverything().saveProject();
    const { store } = loadText(JSON.stringify({ ...saved, version: 2, futureThing: { a: 1 } }));
    expect(store.saveProject()).toEqual(saved);
  });
});

describe("loading", () => {
  it("reads deleted ranges as further cuts and saves them as cut ranges only", () => {
    const { store } = loadText(JSON.stringify({
      videoPath: "/v.mp4",
      deletedRanges: [{ id: "del_1", start: 1, end: 2, note: "old" }],
    }));
    const record = store.saveProject();
    expect(record.cutRanges).toEqual([{ id: "del_1", start: 1, end: 2 }]);
    expect("deletedRanges" in JSON.parse(projectText(record))).toBe(false);
  });

  it("drops and counts invalid zones of every kind, and brings values within their bounds", () => {
    const { store, dropped } = loadText(JSON.stringify({
      videoPath: "/v.mp4",
      cutRanges: [{ id: "c1", start: 1, end: 1.005 }, { id: "c2", start: 2, end: 3 }],
      deletedRanges: [{ id: "d1", start: 4, end: 4.005 }],
      muteRanges: [{ id: "m1", start: -1, end: 2 }, null],
      gainRanges: [{ id: "g1", start: "1", end: 2, gainDb: 3 }, { id: "g2", start: 1, end: 2, gainDb: 45 }],
      speedRanges: [{ id: "s1", start: 1, end: 2, speed: 9 }],
    }));
    expect(dropped).toBe(5);
    const { cutRanges, muteRanges, gainRanges, speedRanges } = store.getState();
    expect([cutRanges.map((c) => c.id), muteRanges, gainRanges, speedRanges]).toEqual([
      ["c2"],
      [],
      [{ id: "g2", start: 1, end: 2, gainDb: 40 }],
      [{ id: "s1", start: 1, end: 2, speed: 4 }],
    ]);
  });

  it("judges zone ends against the media open before the load", () => {
    const text = JSON.stringify({ videoPath: "/long.mp4", cutRanges: [{ id: "c1", start: 20, end: 40 }, { id: "c2", start: 1, end: 2 }] });
    expect(loadText(text, storeWithMedia(30)).dropped).toBe(1);
    expect(loadText(text).dropped).toBe(0);
  });

  it("takes absent members at their initial values and keeps the address, padding and project path", () => {
    const store = storeWithMedia(10, [word("a", 0, 1)]);
    store.setBackendUrl("http://127.0.0.1:9000");
    store.setProjectFilePath("/p/x.ruro");
    store.setZonePreviewPaddingSeconds(3);
    store.setIsPlaying(true);
    loadText(JSON.stringify({ videoPath: "/v.mp4" }), store);
    expect(store.getState()).toMatchObject({
      words: [],
      globalGainDb: 0,
      language: "",
      transcriptionModel: null,
      exportedAudioPath: null,
      zoomConfig: { enabled: false, zoomFactor: 1, panX: 0, panY: 0 },
      backgroundMusic: null,
      isPlaying: false,
      duration: 0,
      backendUrl: "http://127.0.0.1:9000",
      projectFilePath: "/p/x.ruro",
      zonePreviewPaddingSeconds: 3,
      videoUrl: "http://127.0.0.1:9000/file?path=%2Fv.mp4",
    });
  });

  it("moves the id counters past the ids a loaded document bears", () => {
    const { store } = loadText(JSON.stringify({
      videoPath: "/v.mp4",
      cutRanges: [{ id: "cut_7", start: 1, end: 2, trimGroupId: "trimgrp_4" }],
      timelineMarkers: [{ id: "marker_12", time: 1, label: "M", color: "#ffffff" }],
      silenceTrimGroups: [{ id: "trimgrp_2", sourceRanges: [], settings: { minSilenceMs: 1, silenceDb: -40, preBufferMs: 0, postBufferMs: 0 }, createdAt: "", updatedAt: "" }],
    }));
    store.setDuration(30);
    store.addZone("cut", 3, 4);
    const { groupId } = store.applySilenceTrimGroup(undefined, [], { minSilenceMs: 1, silenceDb: -40, preBufferMs: 0, postBufferMs: 0 });
    expect([store.getState().cutRanges[1].id, groupId]).toEqual(["cut_13", "trimgrp_5"]);
  });
});

describe("malformed project files", () => {
  it.each([
    ["text that is not JSON", "{ not json", /not valid JSON/],
    ["a list", "[1, 2]", /does not hold a project object/],
    ["null", "null", /does not hold a project object/],
    ["a segment without its text", JSON.stringify({ words: [WORD], segments: [{ id: 0, start: 0, end: 1, words: [WORD] }] }), /segments\[0\]\.text must be a text, not undefined/],
    ["a segment without a word list", JSON.stringify({ videoPath: "/v.mp4", segments: [{ id: 0, start: 0, end: 1, text: "x" }] }), /segments\[0\]\.words must be a list, not undefined/],
    ["words that are not a list", JSON.stringify({ videoPath: "/v.mp4", words: "hello" }), /words must be a list, not "hello"/],
    ["a marker that is not a record", JSON.stringify({ timelineMarkers: [{ id: "m", time: 1, label: "M", color: "#fff" }, 5] }), /timelineMarkers\[1\] must be a record, not 5/],
    ["a word without times", JSON.stringify({ words: [{ word: "a", start: 0, end: 1 }, { word: "b" }] }), /words\[1\]\.start must be a time/],
    ["a segment holding something else than words", JSON.stringify({ segments: [{ id: 0, start: 0, end: 1, text: "a", words: [null] }] }), /segments\[0\]\.words\[0\] must be a record, not null/],
    // Each of these once opened to the error screen or lost the project at its next save.
    ["a word time of 1e400", '{"words": [{"word": "a", "start": 1e400, "end": 2}]}', /words\[0\]\.start must be a time of 0 seconds or more, not Infinity/],
    ["a negative word time", JSON.stringify({ words: [{ word: "a", start: -1, end: 2 }] }), /words\[0\]\.start must be a time/],
    ["segments that do not add up to the words", JSON.stringify({ words: [WORD, WORD], segments: [{ id: 0, start: 0, end: 1, text: "a", words: [WORD] }] }), /segments hold 1 words, but its words list has 2/],
    ["a marker time given as a string", JSON.stringify({ timelineMarkers: [{ id: "m", time: "12", label: "M", color: "#fff" }] }), /timelineMarkers\[0\]\.time must be a time of 0 seconds or more, not "12"/],
    ["a null music path", JSON.stringify({ backgroundMusic: { ...newBackgroundMusic("/m.mp3"), path: null } }), /backgroundMusic\.path must be a text, not null/],
    ["a segment speaker that is an object", JSON.stringify({ words: [WORD], segments: [{ id: 0, start: 0, end: 1, text: "a", words: [WORD], speaker: {} }] }), /segments\[0\]\.speaker must be a text, not a record/],
    ["a gain given as a string", JSON.stringify({ gainRanges: [{ id: "g", start: 0, end: 1, gainDb: "3" }] }), /gainRanges\[0\]\.gainDb must be a finite number, not "3"/],
    ["a speed given as a string", JSON.stringify({ speedRanges: [{ id: "s", start: 0, end: 1, speed: "2" }] }), /speedRanges\[0\]\.speed must be a number above 0, not "2"/],
    ["a clip path that is a number", JSON.stringify({ additionalClips: [{ id: "c", path: 3, label: "c" }] }), /additionalClips\[0\]\.path must be a text, not 3/],
    ["a global gain given as text", JSON.stringify({ globalGainDb: "loud" }), /globalGainDb must be a finite number, not "loud"/],
    ["a zoom flag given as text", JSON.stringify({ zoomConfig: { enabled: "yes", zoomFactor: 1, panX: 0, panY: 0 } }), /zoomConfig\.enabled must be true or false/],
  ])("refuses %s", (_case, text, error) => {
    const result = parseProjectText(text);
    expect(result.ok ? "accepted" : result.error).toMatch(error);
  });
});

describe("paths and names", () => {
  it.each([
    ["/x/interview", "/x/interview.ruro", "interview"],
    ["/x/a.RURO", "/x/a.RURO.ruro", "a.RURO"],
    ["/x/done.ruro", "/x/done.ruro", "done"],
    ["C:\\p\\Interview.Ruro", "C:\\p\\Interview.Ruro.ruro", "Interview.Ruro"],
  ])("saving to %s writes %s named %s", (path, written, name) => {
    expect([projectSavePath(path), projectName(projectSavePath(path))]).toEqual([written, name]);
  });

  it("names /p/Interview.Ruro Interview", () => {
    expect(projectName("/p/Interview.Ruro")).toBe("Interview");
  });

  it.each([
    ["/m/talk.mp4", "/m/talk.ruro"],
    ["/m/talk.final.mov", "/m/talk.final.ruro"],
    ["/m/talk", "/m/talk"],
    ["/m/v1.2/talk", "/m/v1.2/talk"],
    ["C:\\m.d\\talk.wav", "C:\\m.d\\talk.ruro"],
  ])("proposes %s as %s for a first quick save", (media, proposed) => {
    expect(quickSaveProposedPath(media)).toBe(proposed);
  });
});
