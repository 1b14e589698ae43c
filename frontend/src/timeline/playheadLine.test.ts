import { afterEach, describe, expect, it, vi } from "vitest";
import { placeLine } from "./playheadLine";

afterEach(() => vi.unstubAllGlobals());

/** The line's style writes while `moves` are made, in the order made. */
async function writesDuring(line: HTMLElement, moves: () => void): Promise<string[]> {
  const seen: string[] = [];
  const observer = new MutationObserver((records) => records.forEach(() => seen.push(line.style.cssText)));
  observer.observe(line, { attributes: true, attributeFilter: ["style"] });
  moves();
  await Promise.resolve();
  observer.disconnect();
  return seen;
}

describe("playhead line", () => {
  it.each([
    ["whole pixels", 1, 10.3, "translateX(9px)"],
    ["half pixels on a dense screen", 2, 10.3, "translateX(9.5px)"],
  ])("is centred on the playhead on %s", (_name, ratio, x, transform) => {
    vi.stubGlobal("devicePixelRatio", ratio);
    const line = document.createElement("div");
    placeLine(line, x, 2);
    expect(line.style.transform).toBe(transform);
    expect(line.style.visibility).toBe("visible");
  });

  it("changes only when its column does, so a slow playhead repaints nothing between columns", async () => {
    const line = document.createElement("div");
    placeLine(line, 100, 2);
    const writes = await writesDuring(line, () => {
      for (const x of [100.1, 100.2, 100.4]) placeLine(line, x, 2);
      placeLine(line, 101, 2);
      placeLine(line, 101.2, 2);
    });
    expect(writes).toHaveLength(1);
    expect(line.style.transform).toBe("translateX(100px)");
  });

  it("hides without a place and shows again where it is next put", () => {
    const line = document.createElement("div");
    placeLine(line, 40, 1);
    placeLine(line, null, 1);
    expect(line.style.visibility).toBe("hidden");
    placeLine(line, 60, 1);
    expect([line.style.visibility, line.style.transform]).toEqual(["visible", "translateX(60px)"]);
  });
});
