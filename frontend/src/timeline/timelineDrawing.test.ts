import { describe, expect, it } from "vitest";
import { buildOutputTimeline } from "../core/outputTimeline";
import { drawOverview, type StripScene } from "./timelineDrawing";
import { timelineMapping } from "./timelineMapping";

/** A 2-D context that keeps the rectangles filled in the cut zones' colour, and ignores the rest. */
function recordingContext() {
  const cutFills: { x: number; width: number }[] = [];
  let fillStyle = "";
  const ctx = new Proxy({} as Record<string, unknown>, {
    get: (target, name) =>
      name === "fillStyle"
        ? fillStyle
        : name === "fillRect"
          ? (x: number, _y: number, width: number) => {
              if (fillStyle.startsWith("rgba(239, 68, 68")) cutFills.push({ x, width });
            }
          : (target[name as string] ?? (() => undefined)),
    set: (target, name, value) => {
      if (name === "fillStyle") fillStyle = value;
      else target[name as string] = value;
      return true;
    },
  });
  return { ctx: ctx as unknown as CanvasRenderingContext2D, cutFills };
}

describe("the overview", () => {
  // Three hours on 1,000 pixels: some eleven seconds a pixel.
  const duration = 3 * 3600;
  const cuts = [
    { id: "cut_1", start: 100, end: 100.2 },
    { id: "cut_2", start: 5000, end: 5300 },
    { id: "cut_3", start: 10_799.9, end: 10_800 },
  ];
  const scene = (adjusted: boolean): StripScene => {
    const mapping = timelineMapping(buildOutputTimeline({ duration, cutRanges: adjusted ? cuts : [], speedRanges: [] }), duration);
    const pixelsPerSecond = 1000 / mapping.total;
    return {
      width: 1000,
      height: 34,
      scroll: 0,
      pixelsPerSecond,
      toX: (t) => mapping.toDisplay(t) * pixelsPerSecond,
      displayToSource: mapping.toSource,
      waveform: { samples: new Float32Array(duration), sampleRate: 1 },
      zones: { cut: cuts, mute: [], gain: [], speed: [] },
      visible: { cut: true, mute: true, gain: true, speed: true },
      markIn: null,
      markOut: null,
      markers: [],
    };
  };

  it.each([
    ["on the source, every cut shows, the briefest a pixel wide", false, [1, 27.8, 1]],
    ["on the output, where cuts close to nothing, each joint still shows", true, [1, 1, 1]],
  ])("%s", (_case, adjusted, widths) => {
    const { ctx, cutFills } = recordingContext();
    drawOverview(ctx, scene(adjusted));
    expect(cutFills.map((fill) => +fill.width.toFixed(1))).toEqual(widths);
    for (const fill of cutFills) expect(fill.x + fill.width).toBeLessThanOrEqual(1000.5);
  });
});
