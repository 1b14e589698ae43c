import { bench, describe } from "vitest";
import { buildOutputTimeline } from "../src/core/outputTimeline";
import { detailScene, overviewScene } from "../src/timeline/stripScenes";
import { drawOverview, drawTimeline } from "../src/timeline/timelineDrawing";
import { timelineMapping } from "../src/timeline/timelineMapping";
import { indexByKind } from "../src/timeline/visibleZones";

// Three hours with 2,000 cuts, the waveform at the million frames the service sends for it, on 1,600 pixels.
const DURATION = 3 * 3600;
const cuts = Array.from({ length: 2000 }, (_, i) => ({ id: `cut_${i + 1}`, start: i * 5.4 + 1, end: i * 5.4 + 1.6 }));
const zones = { cut: cuts, mute: [], gain: [], speed: [] };
const samples = new Float32Array(1_000_000).map((_, i) => Math.sin(i / 7) * 0.5);
const content = {
  waveform: { samples, sampleRate: samples.length / DURATION },
  visible: { cut: true, mute: true, gain: true, speed: true },
  markIn: null,
  markOut: null,
  markers: [],
};

/** A 2-D context that does nothing: what is measured is the drawing's own work, not the rasteriser's. */
const idle = new Proxy({} as Record<string, unknown>, {
  get: (target, name) => target[name as string] ?? (() => undefined),
  set: (target, name, value) => ((target[name as string] = value), true),
}) as unknown as CanvasRenderingContext2D;

const mappingOf = (adjusted: boolean) =>
  timelineMapping(buildOutputTimeline({ duration: DURATION, cutRanges: adjusted ? cuts : [], speedRanges: [] }), DURATION);

/** What the detail strip does after a zoom: its scene from the zone index, then the draw. */
function detailDraw(adjusted: boolean, zoom: number) {
  const mapping = mappingOf(adjusted);
  const zoneIndexes = indexByKind(zones);
  const view = { zoom, scroll: mapping.total / 2, total: mapping.total };
  const editing = { selected: null, drawing: null };
  return () => drawTimeline(idle, detailScene({ ...content, zoneIndexes }, mapping, { width: 1600, height: 180 }, view, editing));
}

describe("timeline: one detail-strip draw after a zoom, 3 h media and 2,000 cuts", () => {
  bench("zoomed in to 100x", detailDraw(false, 100));
  bench("zoomed in to 100x, adjusted view", detailDraw(true, 100));
  bench("zoomed in to 10x", detailDraw(false, 10));
  bench("zoom 1: the whole media", detailDraw(false, 1));
  // The overview's picture, drawn only when the document or its size changes.
  const mapping = mappingOf(true);
  bench("the overview's whole picture, adjusted view", () =>
    drawOverview(idle, overviewScene({ ...content, zones }, mapping, { width: 1600, height: 34 })),
  );
});
