import { describe, expect, it } from "vitest";
import type { EditorStore, HistoryStep } from "./editorStore";
import { parseProjectText, projectText } from "./projectFile";
import { speakersOf } from "./speakers";
import { emptyStore, storeWithMedia, word } from "./testFixtures";
import type { Word } from "./transcript";

/** Two speakers as the labelling gives them, a segment per turn: Anna says 0–2, Ben 3–4, Anna again 5. */
function interview(): EditorStore {
  const words = [
    word("Hi", 0, 0.8, "Anna"),
    word("there", 1, 1.8, "Anna"),
    word("friend.", 2, 2.8, "Anna"),
    word("Hello", 3, 3.8, "Ben"),
    word("back.", 4, 4.8, "Ben"),
    word("Good.", 5, 5.8, "Anna"),
  ];
  const store = storeWithMedia(10);
  store.setTranscription({
    words,
    segments: [
      { id: 0, start: 0, end: 2.8, text: "Hi there friend.", words: words.slice(0, 3), speaker: "Anna" },
      { id: 1, start: 3, end: 4.8, text: "Hello back.", words: words.slice(3, 5), speaker: "Ben" },
      { id: 2, start: 5, end: 5.8, text: "Good.", words: words.slice(5), speaker: "Anna" },
    ],
    language: "en",
  });
  return store;
}

const speakers = (store: EditorStore) => store.getState().words.map((w) => w.speaker);
const segmentsOf = (store: EditorStore) => store.getState().segments.map((s) => [s.id, s.globalStartIndex, s.speaker, s.text]);

function steps(store: EditorStore): HistoryStep[] {
  const heard: HistoryStep[] = [];
  store.onHistoryStep((step) => heard.push(step));
  return heard;
}

describe("renaming and merging speakers", () => {
  it("renames every word and segment of a speaker as one undo step", () => {
    const store = interview();
    const heard = steps(store);
    expect(store.renameSpeaker("Anna", "  Diane\n Ross ")).toBe(true);
    expect(speakers(store)).toEqual(["Diane Ross", "Diane Ross", "Diane Ross", "Ben", "Ben", "Diane Ross"]);
    expect(store.getState().segments.map((s) => [s.speaker, ...s.words.map((w) => w.speaker)])).toEqual([
      ["Diane Ross", "Diane Ross", "Diane Ross", "Diane Ross"],
      ["Ben", "Ben", "Ben"],
      ["Diane Ross", "Diane Ross"],
    ]);
    store.undo();
    expect(speakers(store)).toEqual(["Anna", "Anna", "Anna", "Ben", "Ben", "Anna"]);
    expect(heard).toEqual([{ direction: "Undo", label: "rename speaker" }]);
  });

  it.each([
    ["an empty name", "Anna", "   "],
    ["the same name", "Anna", "Anna"],
    ["a speaker nobody is", "Carl", "Dora"],
  ])("changes nothing for %s", (_case, from, to) => {
    const store = interview();
    const before = store.getState();
    expect(store.renameSpeaker(from, to)).toBe(false);
    expect([store.getState().words, store.getState().segments]).toEqual([before.words, before.segments]);
    expect(store.getState().words).toBe(before.words);
  });

  it("merges into a speaker's name, which then shows once per turn", () => {
    const store = interview();
    const heard = steps(store);
    store.renameSpeaker("Ben", "Anna");
    expect(speakersOf(store.getState().words)).toEqual(["Anna"]);
    // The transcription's own breaks between the segments stay.
    expect(segmentsOf(store)).toEqual([
      [0, 0, "Anna", "Hi there friend."],
      [1, 3, "Anna", "Hello back."],
      [2, 5, "Anna", "Good."],
    ]);
    store.undo();
    expect(heard).toEqual([{ direction: "Undo", label: "merge speakers" }]);
  });
});

describe("giving words to a speaker", () => {
  it("splits a segment where a word given to another speaker sits", () => {
    const store = interview();
    store.assignSpeaker([4], "Anna");
    expect(segmentsOf(store)).toEqual([
      [0, 0, "Anna", "Hi there friend."],
      [1, 3, "Ben", "Hello"],
      [2, 4, "Anna", "back."],
      [3, 5, "Anna", "Good."],
    ]);
    expect(store.getState().segments[2]).toMatchObject({ start: 4, end: 4.8 });
  });

  it("gives a stretch to a new speaker, settling the labelling's doubt, as one undo step", () => {
    const store = interview();
    store.laySpeakers(store.getState().words.map((w) => ({ ...w, speakerConfidence: 0.4 })));
    const heard = steps(store);
    store.assignSpeaker([1, 2, 3], "Carl");
    expect(speakers(store)).toEqual(["Anna", "Carl", "Carl", "Carl", "Ben", "Anna"]);
    expect(store.getState().words.map((w) => w.speakerConfidence)).toEqual([0.4, undefined, undefined, undefined, 0.4, 0.4]);
    expect(segmentsOf(store).map(([, , speaker, text]) => [speaker, text])).toEqual([
      ["Anna", "Hi"],
      ["Carl", "there friend."],
      ["Carl", "Hello"],
      ["Ben", "back."],
      ["Anna", "Good."],
    ]);
    store.undo();
    expect(heard).toEqual([{ direction: "Undo", label: "change speaker of 3 words" }]);
  });

  it("ignores indices past the words and a selection that already has the speaker", () => {
    const store = interview();
    const before = store.getState().words;
    store.assignSpeaker([0, 1, 99, -1], "Anna");
    store.assignSpeaker([2], "");
    expect(store.getState().words).toBe(before);
  });
});

describe("a labelling's answer", () => {
  const labelled = (words: readonly Word[], names: string[]) => words.map((w, i) => ({ ...w, word: "x", speaker: names[i] }));

  it("lays speakers onto the words as they are now, keeping text corrected meanwhile", () => {
    const store = storeWithMedia(10, [word("one", 0, 0.8), word("two", 1, 1.8), word("three", 2, 2.8)]);
    const asked = store.getState().words;
    store.updateWordText(0, "One");
    const heard = steps(store);
    expect(store.laySpeakers(labelled(asked, ["Speaker 1", "Speaker 2", "Speaker 2"]))).toBe(true);
    expect(store.getState().words.map((w) => [w.word, w.speaker])).toEqual([
      ["One", "Speaker 1"],
      ["two", "Speaker 2"],
      ["three", "Speaker 2"],
    ]);
    expect(segmentsOf(store).map(([, , speaker, text]) => [speaker, text])).toEqual([
      ["Speaker 1", "One"],
      ["Speaker 2", "two three"],
    ]);
    store.undo();
    expect(heard).toEqual([{ direction: "Undo", label: "label speakers" }]);
  });

  it("names a labelling that only changed how sure it is as labelling", () => {
    const store = interview();
    const heard = steps(store);
    store.laySpeakers(store.getState().words.map((w) => ({ ...w, speakerConfidence: 0.7 })));
    store.undo();
    expect(heard).toEqual([{ direction: "Undo", label: "label speakers" }]);
  });

  it("is refused when the words changed in count or times since it was asked", () => {
    const store = storeWithMedia(10, [word("one", 0, 0.8), word("two", 1, 1.8)]);
    const asked = store.getState().words;
    expect(store.laySpeakers(labelled(asked.slice(1), ["A"]))).toBe(false);
    expect(store.laySpeakers(labelled([asked[0]!, { ...asked[1]!, start: 1.1 }], ["A", "B"]))).toBe(false);
    expect(store.getState().words).toBe(asked);
  });
});

describe("one speaker's words", () => {
  it("are selected together and cut one run at a time in one undo step", () => {
    const store = interview();
    store.selectSpeakerWords("Anna");
    expect(store.getState().selectedWordIndices).toEqual([0, 1, 2, 5]);
    store.deleteSelectedWords();
    const cuts = store.getState().cutRanges.map((c) => [c.start, c.end]);
    expect(cuts).toEqual([
      [0, 2.8],
      [5, 5.8],
    ]);
    store.undo();
    expect(store.getState().cutRanges).toEqual([]);
  });
});

describe("speaker names in the project", () => {
  it("are saved with the words and come back; a project without speakers opens without any", () => {
    const store = interview();
    store.renameSpeaker("Ben", "Benedikt");
    const parsed = parseProjectText(projectText(store.saveProject()));
    if (!parsed.ok) throw new Error(parsed.error);
    const reopened = emptyStore();
    reopened.loadProject(parsed.value);
    expect(speakersOf(reopened.getState().words)).toEqual(["Anna", "Benedikt"]);
    expect(reopened.getState().segments.map((s) => s.speaker)).toEqual(["Anna", "Benedikt", "Anna"]);

    const plain = storeWithMedia(10, [word("a", 0, 1)]).saveProject();
    const old = parseProjectText(projectText(plain));
    if (!old.ok) throw new Error(old.error);
    const opened = emptyStore();
    opened.loadProject(old.value);
    expect(opened.saveProject()).toEqual(plain);
  });
});
