import { describe, expect, it } from "vitest";
import { newBackgroundMusic } from "../core/documentModel";
import { storeWithMedia, evenWords } from "../core/testFixtures";
import { defaultExportOptions, type ExportOptions } from "./exportOptions";
import { exportRequestBody, exportSaveDialog } from "./exportRequest";
import { newTracks } from "../tools/trackMix";

describe("defaults and proposed paths", () => {
  it.each([
    ["/m/voice.MP3", true, "reencode", "mp3", true, "podcast"],
    ["/m/voice.opus", true, "reencode", "opus", true, "podcast"],
    ["/m/voice.OGA", true, "reencode", "wav", true, "podcast"],
    ["/m/voice.mp4", true, "reencode", "wav", true, "podcast"],
    ["/m/interview.mov", false, "fast", "mp4", false, "streaming"],
    ["/m/no-extension", false, "fast", "mp4", false, "streaming"],
  ])("media %s (sound alone: %s) opens in %s mode with format %s, normalised %s at the %s loudness", (path, soundOnly, mode, format, normalizeAudio, loudnessPreset) => {
    expect(defaultExportOptions(path, soundOnly)).toMatchObject({ mode, format, resolution: "source", normalizeAudio, loudnessPreset, mp3Rate: "vbr" });
  });

  it.each([
    ["/m/interview.mov", "mov", "/m/interview_edited.mp4", "MOV"],
    ["/m/interview.mov", "webm", "/m/interview_edited.mp4", "WebM"],
    ["/m/a.b/voice.mp3", "wav", "/m/a.b/voice_edited.wav", "WAV Audio"],
    ["/m/interview.mov", "mp3", "/m/interview_edited.mp3", "MP3 Audio"],
    ["/m/voice.wav", "opus", "/m/voice_edited.opus", "Opus Audio"],
  ] as const)("%s exported as %s proposes %s with filter %s", (media, format, path, name) => {
    expect(exportSaveDialog(media, format)).toEqual({ defaultPath: path, filters: [{ name, extensions: [format] }], kind: "export" });
  });
});

function body(edit: (store: ReturnType<typeof storeWithMedia>) => void, options: Partial<ExportOptions> = {}) {
  const store = storeWithMedia(20, evenWords(10));
  edit(store);
  const state = { ...store.getState(), videoPath: "/media/talk.mp4" };
  return exportRequestBody(state, { ...defaultExportOptions(state.videoPath, false), ...options }, "/out.mp4", store.getKeepSegments(), [4]);
}

describe("export request body", () => {
  it("sends only the members that always go, in order, for a plain document", () => {
    expect(Object.keys(body(() => {}))).toEqual([
      "input_path",
      "output_path",
      "keep_segments",
      "global_gain_db",
      "mode",
      "resolution",
      "format",
      "enhanceAudio",
      "normalize_loudness",
      "normalize_target_lufs",
      "captions",
    ]);
  });

  it("carries zones, clips and music in order and in the service's names", () => {
    const sent = body((store) => {
      store.addZone("cut", 2, 3.9);
      store.addZone("mute", 1, 2);
      store.addZone("gain", 5, 6, 3);
      store.addZone("speed", 7, 8, 1.5);
      store.addAdditionalClip("/m/b-roll.mov");
      store.setBackgroundMusic(newBackgroundMusic("/m/song.mp3"));
    });
    expect(Object.keys(sent).slice(2, 7)).toEqual(["keep_segments", "mute_ranges", "gain_ranges", "speed_ranges", "global_gain_db"]);
    expect(sent).toMatchObject({
      keep_segments: [
        { start: 0, end: 2 },
        { start: 3.9, end: 20 },
      ],
      mute_ranges: [{ start: 1, end: 2 }],
      gain_ranges: [{ start: 5, end: 6, gain_db: 3 }],
      speed_ranges: [{ start: 7, end: 8, speed: 1.5 }],
      additional_clips: ["/m/b-roll.mov"],
      background_music: newBackgroundMusic("/m/song.mp3"),
    });
    expect(Object.keys(sent).slice(-2)).toEqual(["additional_clips", "background_music"]);
    expect(sent).not.toHaveProperty("cut_ranges");
  });

  it.each([
    ["none", {}, ["words", "deleted_indices", "zoom", "remove_background"]],
    ["sidecar", { words: expect.any(Array), deleted_indices: [4] }, ["zoom"]],
    ["burn-in with speaker names", { words: expect.any(Array), caption_speakers: true }, ["zoom"]],
    ["none even with speaker names", {}, ["words", "caption_speakers"]],
  ] as const)("with captions %s sends words only when captioned", (captions, present, absent) => {
    const [kind, named] = captions.split(" ") as [ExportOptions["captions"], string?];
    const sent = body(() => {}, { captions: kind, captionSpeakers: named !== undefined });
    expect(sent).toMatchObject(present);
    for (const member of absent) expect(sent).not.toHaveProperty(member);
    if (kind !== "none") expect((sent.words as unknown[]).length).toBe(10);
  });

  it.each([
    ["nothing chosen", {}, {}, ["loudness_preset", "mp3_bitrate_kbps", "title", "artist", "cover_image"]],
    [
      "a podcast MP3 at a constant rate with tags",
      { format: "mp3", mp3Rate: 128, normalizeAudio: true, loudnessPreset: "podcast", title: " Ep 1 ", artist: "Show", coverImage: "/c.png" },
      { normalize_target_lufs: -16, loudness_preset: "podcast", mp3_bitrate_kbps: 128, title: "Ep 1", artist: "Show", cover_image: "/c.png" },
      [],
    ],
    ["a variable rate sends no rate", { format: "mp3", mp3Rate: "vbr" }, {}, ["mp3_bitrate_kbps"]],
    ["a rate only goes with MP3", { format: "m4a", mp3Rate: 320 }, {}, ["mp3_bitrate_kbps"]],
  ] as const)("publishing members: %s", (_case, options, present, absent) => {
    const sent = body(() => {}, options as Partial<ExportOptions>);
    expect(sent).toMatchObject(present);
    for (const member of absent) expect(sent).not.toHaveProperty(member);
  });

  it.each([
    ["a mix in a sound format", true, "mp3", true],
    ["a mix in a video format", true, "mp4", undefined],
    ["one recording", false, "mp3", undefined],
  ] as const)("asks for a file per voice only of %s", (_, mix, format, perVoice) => {
    const tracks = newTracks(["/m/host.wav", "/m/guest.wav"]);
    const sent = body((store) => mix && store.setTracks(tracks, store.getState().videoPath!), { perVoice: true, format });
    expect(sent.per_voice).toBe(perVoice);
  });

  it("sends markers as chapters in source time, in time order", () => {
    const sent = body((store) => {
      store.addTimelineMarker(9, "Later");
      store.addTimelineMarker(2, "Early");
    });
    expect(sent.chapters).toEqual([{ start: 2, title: "Early" }, { start: 9, title: "Later" }]);
  });

  it("sends zoom and background replacement only when chosen, with the replacement value as typed", () => {
    const sent = body(() => {}, {
      zoom: { enabled: true, zoomFactor: 1.5, panX: -0.25, panY: 0.1 },
      removeBackground: true,
      backgroundReplacement: "color",
    });
    expect(sent.zoom).toEqual({ enabled: true, zoomFactor: 1.5, panX: -0.25, panY: 0.1 });
    expect(Object.keys(sent).slice(-3)).toEqual(["remove_background", "background_replacement", "background_replacement_value"]);
    expect(sent).toMatchObject({ remove_background: true, background_replacement: "color", background_replacement_value: "" });
  });

  it("sends none of the picture's options with a sound format, whatever the panel still holds for video", () => {
    const sent = body(() => {}, {
      format: "mp3",
      mode: "reencode",
      resolution: "4k",
      captions: "burn-in",
      zoom: { enabled: true, zoomFactor: 1.5, panX: 0, panY: 0 },
      removeBackground: true,
    });
    expect(sent).toMatchObject({ format: "mp3", resolution: "source", captions: "none" });
    for (const member of ["zoom", "remove_background", "words"]) expect(sent).not.toHaveProperty(member);
  });
});
