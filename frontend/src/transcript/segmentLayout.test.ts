import { describe, expect, it } from "vitest";
import { SegmentLayout, segmentOfWord } from "./segmentLayout";

describe("segment layout", () => {
  const layout = new SegmentLayout([100, 50, 200, 100, 100]);

  it.each([
    ["the top with overscan", 0, 100, 0, [0, 2]],
    ["the middle", 160, 100, 0, [2, 3]],
    ["the middle widened by 200 px", 160, 100, 200, [0, 5]],
    ["the end", 450, 100, 0, [4, 5]],
  ])("%s", (_name, scrollTop, height, overscan, range) => {
    expect(layout.visibleRange(scrollTop as number, height as number, overscan as number)).toEqual(range);
  });

  it("centres a segment without scrolling past either end", () => {
    expect(layout.centredScrollTop(layout.top(2), layout.bottom(2), 100)).toBe(200);
    expect(layout.centredScrollTop(layout.top(0), layout.bottom(0), 100)).toBe(0);
    expect(layout.centredScrollTop(layout.top(4), layout.bottom(4), 100)).toBe(450);
  });

  it("finds the segment of a word", () => {
    const segments = [
      { globalStartIndex: 0, words: [1, 2, 3] },
      { globalStartIndex: 3, words: [4] },
      { globalStartIndex: 4, words: [5, 6] },
    ];
    expect([0, 2, 3, 4, 5, 6, -1].map((i) => segmentOfWord(segments, i))).toEqual([0, 0, 1, 2, 2, -1, -1]);
  });
});
