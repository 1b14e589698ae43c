import { describe, expect, it } from "vitest";
import {
  CLOSED_SEARCH,
  searchCounter,
  stepSearch,
  transcriptKeyCommand,
  type SearchEvent,
  type TranscriptKeyCommand,
  type TranscriptKeyContext,
} from "./transcriptSearch";

describe("find bar", () => {
  const run = (events: SearchEvent[], matchCount: number) =>
    searchCounter(events.reduce(stepSearch, CLOSED_SEARCH), matchCount);
  const type = (query: string): SearchEvent => ({ type: "type", query });
  const step = (by: 1 | -1, matchCount = 3): SearchEvent => ({ type: "step", by, matchCount });

  it.each<[string, SearchEvent[], number, string]>([
    ["typing starts at the first match", [type("the")], 3, "1/3"],
    ["previous from the first wraps to the last", [type("the"), step(-1)], 3, "3/3"],
    ["next from the last wraps to the first", [type("the"), step(-1), step(1)], 3, "1/3"],
    ["typing again starts over", [type("the"), step(1), step(1), type("th")], 3, "1/3"],
    ["a cursor past fewer matches shows the last", [type("the"), step(-1)], 2, "2/2"],
    ["no matches read 0/0 and stepping keeps them so", [type("zebra"), step(1, 0)], 0, "0/0"],
  ])("%s", (_name, events, matchCount, counter) => {
    expect(run(events, matchCount)).toBe(counter);
  });

  it("closing hides the bar but keeps the query", () => {
    const events: SearchEvent[] = [{ type: "open" }, type("fox"), { type: "close" }];
    const closed = events.reduce(stepSearch, CLOSED_SEARCH);
    expect(closed).toMatchObject({ open: false, query: "fox" });
  });
});

describe("transcript keys", () => {
  const none: TranscriptKeyContext = { editing: false, searchOpen: false, inFormControl: false, inSearchField: false };
  const key = (k: string, mods: { ctrlKey?: boolean; metaKey?: boolean; shiftKey?: boolean } = {}) => ({
    key: k,
    ctrlKey: false,
    metaKey: false,
    shiftKey: false,
    ...mods,
  });

  it.each<[string, ReturnType<typeof key>, Partial<TranscriptKeyContext>, TranscriptKeyCommand | null]>([
    ["Ctrl+F finds, even from a text field", key("f", { ctrlKey: true }), { inFormControl: true }, "open-search"],
    ["Cmd+F finds too", key("F", { metaKey: true }), {}, "open-search"],
    ["Enter commits a correction", key("Enter"), { editing: true, searchOpen: true, inFormControl: true }, "commit-edit"],
    ["Escape cancels a correction before closing the find bar", key("Escape"), { editing: true, searchOpen: true }, "cancel-edit"],
    ["Escape closes the find bar", key("Escape"), { searchOpen: true }, "close-search"],
    ["Enter steps to the next match", key("Enter"), { searchOpen: true }, "next-match"],
    ["Shift+Enter steps back, from the find field too", key("Enter", { shiftKey: true }), { searchOpen: true, inFormControl: true, inSearchField: true }, "previous-match"],
    ["Enter in another text field is left alone", key("Enter"), { searchOpen: true, inFormControl: true }, null],
    ["Enter and Escape mean nothing with the bar closed", key("Escape"), {}, null],
  ])("%s", (_name, press, context, command) => {
    expect(transcriptKeyCommand(press, { ...none, ...context })).toBe(command);
  });
});
