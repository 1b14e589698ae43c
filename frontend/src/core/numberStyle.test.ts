import { describe, expect, it } from "vitest";
import { numberWords, styledTranscript, styledWords, type NumberStyle } from "./numberStyle";
import type { Word } from "./transcript";

function words(text: string): Word[] {
  return text.split(" ").map((word, i) => ({ word, start: i, end: i + 0.5, confidence: 0.9 - i / 100 }));
}
const text = (list: Word[]) => list.map((w) => w.word).join(" ");

describe("number style", () => {
  it.each<[string, NumberStyle, string]>([
    ["Ten of clubs", "digits", "10 of clubs"],
    ["Go forward 10 meters", "digits", "Go forward 10 meters"],
    ["twenty-five people came.", "digits", "25 people came."],
    ["one hundred and five days", "digits", "105 days"],
    ["two thousand twenty-six", "digits", "2026"],
    ["three million, four hundred", "digits", "3000000, 400"],
    ["bread and butter", "digits", "bread and butter"],
    ["four queen of clubs", "digits", "4 queen of clubs"],
    ["no one came, then one hundred", "digits", "no one came, then 100"],
    ["Go forward 10 meters", "words", "Go forward ten meters"],
    ["Ten of clubs", "words", "Ten of clubs"],
    ["(25)", "words", "(twenty-five)"],
    ["105 days", "words", "one hundred five days"],
    ["1,200.", "words", "one thousand two hundred."],
    ["3.5 liters at 10:30", "words", "3.5 liters at 10:30"],
    ["call 5551234567890", "words", "call 5551234567890"],
  ])("%s in %s reads %s", (said, style, expected) => {
    expect(text(styledWords(words(said), style))).toBe(expected);
  });

  it("a number of several words becomes one word over their time, as sure as the least sure", () => {
    const [number] = styledWords(words("one hundred and five"), "digits");
    expect(number).toMatchObject({ word: "105", start: 0, end: 3.5, confidence: 0.87 });
  });

  it("a figure written out shares its time between its words, end to end", () => {
    const parts = styledWords([{ word: "105", start: 1, end: 2, confidence: 0.8 }], "words");
    expect(parts.map((w) => w.word)).toEqual(["one", "hundred", "five"]);
    expect(parts[0]!.start).toBe(1);
    expect(parts[2]!.end).toBe(2);
    expect(parts.every((w, i) => i === 0 || w.start === parts[i - 1]!.end)).toBe(true);
  });

  it.each([[0, "zero"], [40, "forty"], [1000, "one thousand"], [1_000_019, "one million nineteen"]])("%d in words", (value, said) => {
    expect(numberWords(value).join(" ")).toBe(said);
  });

  it("styles the segments and the word list alike", () => {
    const segmentWords = words("Ten of clubs");
    const styled = styledTranscript({ words: segmentWords, segments: [{ id: 0, start: 0, end: 2.5, text: "", words: segmentWords }], language: "en" }, "digits");
    expect(text(styled.words)).toBe("10 of clubs");
    expect(styled.segments[0]!.words).toEqual(styled.words);
    expect(styled.segments[0]!.text).toBe("10 of clubs");
  });
});
