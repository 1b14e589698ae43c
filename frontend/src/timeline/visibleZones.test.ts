import { describe, expect, it } from "vitest";
import { seededRandom } from "../core/testFixtures";
import { indexZones, zonesWithin } from "./visibleZones";

const zone = (start: number, end: number) => ({ id: `${start}-${end}`, start, end });

describe("the zones in a window", () => {
  const zones = [zone(50, 60), zone(0, 100), zone(10, 12), zone(70, 71), zone(200, 300)];
  it.each([
    ["a long zone that began before the window is found", 20, 30, ["0-100"]],
    ["zones touching the window's edges count", 12, 50, ["0-100", "10-12", "50-60"]],
    ["past every zone but one", 150, 160, []],
    ["the whole span", 0, 1000, ["0-100", "10-12", "50-60", "70-71", "200-300"]],
  ])("%s", (_case, from, to, ids) => {
    expect(zonesWithin(indexZones(zones), from, to).map((z) => z.id)).toEqual(ids);
  });

  it("finds what a scan of every zone finds", () => {
    const random = seededRandom(5);
    const many = Array.from({ length: 400 }, () => {
      const start = random() * 3600;
      return zone(start, start + random() * (random() < 0.1 ? 600 : 5));
    });
    const index = indexZones(many);
    for (let i = 0; i < 50; i++) {
      const from = random() * 3600;
      const to = from + random() * 200;
      const scanned = many.filter((z) => z.end >= from && z.start <= to);
      expect(new Set(zonesWithin(index, from, to))).toEqual(new Set(scanned));
    }
  });
});
