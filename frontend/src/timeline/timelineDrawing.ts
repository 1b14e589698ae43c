import type { TimelineMarker, ZoneKind } from "../core/documentModel";
import { ZONE_KINDS, zoneKind } from "../core/zoneKinds";
import {
  atLeastOnePixel,
  BAND_TOP,
  chooseRulerSpacing,
  formatShortTime,
  labelDecimals,
  RULER_HEIGHT,
  tickTimes,
  type ZoneBounds,
} from "./timelineGeometry";
import type { SoundLevels } from "../core/wordCut";
import { mergeSpans } from "../core/adjustedTimeline";
import { columnPeak } from "./wav";

/** What both strips show: the overview all of it, the detail strip its window. */
export interface StripScene {
  width: number;
  height: number;
  /** Display seconds at the left edge, and pixels per display second. */
  scroll: number;
  pixelsPerSecond: number;
  /** x of a source time. */
  toX(t: number): number;
  /** Source time at a display time. */
  displayToSource(d: number): number;
  waveform: SoundLevels;
  /** The zones to draw: the detail strip passes only those in its window. */
  zones: Record<ZoneKind, readonly (ZoneBounds & { speed?: number })[]>;
  visible: Record<ZoneKind, boolean>;
  markIn: number | null;
  markOut: number | null;
  markers: readonly TimelineMarker[];
}

export interface TimelineScene extends StripScene {
  selected: { type: ZoneKind; id: string } | null;
  drawing: { kind: ZoneKind; start: number; end: number } | null;
}

/** The stretch of height zones and the waveform take. */
interface Band {
  top: number;
  bottom: number;
}

/** How strongly each kind's zones tint the strip, as they are and when selected; the colour is the kind's own. */
const ZONE_TINT: Record<ZoneKind, { fill: number; selected: number }> = {
  cut: { fill: 0.46, selected: 0.62 },
  mute: { fill: 0.3, selected: 0.5 },
  gain: { fill: 0.35, selected: 0.55 },
  speed: { fill: 0.35, selected: 0.55 },
};
const DRAWING_ALPHA = 0.5;

/** A kind's colour at some opacity. */
function tint(kind: ZoneKind, alpha: number): string {
  const hex = zoneKind(kind).colour;
  const [r, g, b] = [1, 3, 5].map((i) => Number.parseInt(hex.slice(i, i + 2), 16));
  return `rgba(${r}, ${g}, ${b}, ${alpha})`;
}

const MONO = '9px "JetBrains Mono", "Courier New", monospace';

function line(ctx: CanvasRenderingContext2D, x0: number, y0: number, x1: number, y1: number, colour: string, width = 1) {
  ctx.strokeStyle = colour;
  ctx.lineWidth = width;
  ctx.beginPath();
  ctx.moveTo(x0, y0);
  ctx.lineTo(x1, y1);
  ctx.stroke();
}

function drawRuler(ctx: CanvasRenderingContext2D, s: TimelineScene) {
  ctx.fillStyle = "#13141f";
  ctx.fillRect(0, 0, s.width, RULER_HEIGHT);
  line(ctx, 0, RULER_HEIGHT + 0.5, s.width, RULER_HEIGHT + 0.5, "#2a2d3e");
  const span = s.width / s.pixelsPerSecond;
  const { major, minor } = chooseRulerSpacing(s.pixelsPerSecond);
  for (const t of tickTimes(s.scroll, span, minor)) {
    const x = (t - s.scroll) * s.pixelsPerSecond;
    if (x >= 0 && x <= s.width) line(ctx, x + 0.5, RULER_HEIGHT, x + 0.5, 9, "#3a3d52");
  }
  ctx.font = MONO;
  ctx.textBaseline = "top";
  ctx.textAlign = "left";
  ctx.fillStyle = "#6b7280";
  for (const t of tickTimes(s.scroll, span, major)) {
    const x = (t - s.scroll) * s.pixelsPerSecond;
    if (x < -50 || x > s.width + 50) continue;
    line(ctx, x + 0.5, RULER_HEIGHT, x + 0.5, 0, "#4a4f6a");
    if (x >= 2 && x < s.width - 2) {
      ctx.fillStyle = "#6b7280";
      ctx.fillText(formatShortTime(t, labelDecimals(major)), x + 3, 2);
    }
  }
}

/** How far outside the strip a zone may lie and still show: its handles reach a few pixels beyond its edges. */
const ZONE_MARGIN_PX = 8;

/** The zones over the band; with a selection (the detail strip) its handles, and speed factors where they fit. */
function drawZones(ctx: CanvasRenderingContext2D, s: StripScene, band: Band, selected: TimelineScene["selected"] | undefined) {
  const bandHeight = band.bottom - band.top;
  const centre = band.top + bandHeight / 2;
  for (const kind of ZONE_KINDS) {
    if (!s.visible[kind]) continue;
    const colour = zoneKind(kind).colour;
    const isSelected = (zone: { id: string }) => selected?.type === kind && selected.id === zone.id;
    const shown = s.zones[kind]
      .map((zone) => ({ zone, start: s.toX(zone.start), end: s.toX(zone.end) }))
      .filter(({ start, end }) => end >= -ZONE_MARGIN_PX && start <= s.width + ZONE_MARGIN_PX);
    // A long show has thousands of zones a pixel or less apart: the unselected ones are drawn as the
    // bands they make on screen, each at least a pixel wide, filled and outlined once.
    const bands = mergeSpans(
      shown
        .filter(({ zone }) => !isSelected(zone))
        .map(({ start, end }) => atLeastOnePixel(start, end))
        .map(({ x, width }) => ({ start: x, end: x + width })),
      1,
    );
    ctx.fillStyle = tint(kind, ZONE_TINT[kind].fill);
    for (const { start, end } of bands) ctx.fillRect(start, band.top, end - start, bandHeight);
    if (selected === undefined) continue;
    if (kind === "cut") {
      ctx.strokeStyle = tint(kind, 0.9);
      ctx.lineWidth = 1.8;
      for (const { start, end } of bands) ctx.strokeRect(start, band.top, end - start, bandHeight);
    }
    for (const { zone, start: xs, end: xe } of shown) {
      if (isSelected(zone)) {
        const picked = atLeastOnePixel(xs, xe);
        ctx.fillStyle = tint(kind, ZONE_TINT[kind].selected);
        ctx.fillRect(picked.x, band.top, picked.width, bandHeight);
        ctx.strokeStyle = colour;
        ctx.lineWidth = kind === "cut" ? 2.8 : 2;
        ctx.strokeRect(picked.x, band.top, picked.width, bandHeight);
        ctx.fillStyle = colour;
        for (const x of [xs, xe]) {
          ctx.beginPath();
          ctx.arc(x, centre, 6, 0, Math.PI * 2);
          ctx.fill();
        }
      }
      const middle = (xs + xe) / 2;
      if (kind === "speed" && zone.speed !== undefined && middle >= 12 && middle <= s.width - 12) {
        ctx.fillStyle = "#d1fae5";
        ctx.font = "10px sans-serif";
        ctx.textAlign = "center";
        ctx.textBaseline = "top";
        ctx.fillText(`${zone.speed.toFixed(2)}x`, middle, 25);
      }
    }
  }
}

/** The mark range over the band, and the mark lines over the whole height; letters only where asked. */
function drawMarks(ctx: CanvasRenderingContext2D, s: StripScene, band: Band, letters: boolean) {
  if (s.markIn !== null && s.markOut !== null) {
    const a = s.toX(Math.min(s.markIn, s.markOut));
    const b = s.toX(Math.max(s.markIn, s.markOut));
    ctx.fillStyle = "rgba(250, 204, 21, 0.14)";
    ctx.fillRect(a, band.top, b - a, band.bottom - band.top);
  }
  ctx.font = "9px sans-serif";
  ctx.textAlign = "left";
  ctx.textBaseline = "top";
  for (const [time, letter] of [
    [s.markIn, "I"],
    [s.markOut, "O"],
  ] as const) {
    if (time === null) continue;
    const x = s.toX(time);
    if (x < -4 || x > s.width + 4) continue;
    line(ctx, x, 0, x, s.height, "#facc15", 1.5);
    if (!letters) continue;
    ctx.fillStyle = "#facc15";
    ctx.fillText(letter, Math.min(s.width - 12, Math.max(2, x + 2)), 2);
  }
}

function drawMarkers(ctx: CanvasRenderingContext2D, s: StripScene) {
  const sorted = [...s.markers].sort((a, b) => a.time - b.time);
  sorted.forEach((marker, i) => {
    const x = s.toX(marker.time);
    if (x < -8 || x > s.width + 8) return;
    line(ctx, x, 19, x, s.height, marker.color);
    ctx.fillStyle = marker.color;
    ctx.beginPath();
    ctx.arc(x, 12, 7, 0, Math.PI * 2);
    ctx.fill();
    ctx.strokeStyle = "#0f1117";
    ctx.lineWidth = 1.5;
    ctx.stroke();
    ctx.fillStyle = "#ffffff";
    ctx.font = "bold 9px sans-serif";
    ctx.textAlign = "center";
    ctx.textBaseline = "middle";
    ctx.fillText(String(i + 1), x, 12);
    ctx.fillStyle = marker.color;
    ctx.font = "9px sans-serif";
    ctx.textAlign = "left";
    ctx.textBaseline = "bottom";
    ctx.fillText(marker.label, Math.min(s.width - 50, Math.max(2, x + 5)), 19);
  });
}

function drawWaveform(ctx: CanvasRenderingContext2D, s: StripScene, band: Band) {
  const { samples, sampleRate } = s.waveform;
  const centre = (band.top + band.bottom) / 2;
  const amplitude = (0.9 * (band.bottom - band.top)) / 2;
  ctx.strokeStyle = "#4a4d5e";
  ctx.lineWidth = 1;
  ctx.beginPath();
  let t1 = s.displayToSource(s.scroll);
  for (let c = 0; c < s.width; c++) {
    const t0 = t1;
    t1 = s.displayToSource(s.scroll + (c + 1) / s.pixelsPerSecond);
    if (Math.floor(t0 * sampleRate) >= samples.length) break;
    const [low, high] = columnPeak(samples, sampleRate, t0, t1);
    ctx.moveTo(c + 0.5, centre + low * amplitude);
    ctx.lineTo(c + 0.5, centre + high * amplitude);
  }
  ctx.stroke();
}

/** Everything of the detail strip but the playhead, in its fixed order. */
export function drawTimeline(ctx: CanvasRenderingContext2D, s: TimelineScene): void {
  const band = { top: BAND_TOP, bottom: s.height };
  ctx.clearRect(0, 0, s.width, s.height);
  drawRuler(ctx, s);
  drawZones(ctx, s, band, s.selected);
  if (s.drawing) {
    const a = s.toX(Math.min(s.drawing.start, s.drawing.end));
    const b = s.toX(Math.max(s.drawing.start, s.drawing.end));
    ctx.fillStyle = tint(s.drawing.kind, DRAWING_ALPHA);
    ctx.fillRect(a, BAND_TOP, b - a, s.height - BAND_TOP);
    ctx.strokeStyle = zoneKind(s.drawing.kind).colour;
    ctx.lineWidth = 2;
    ctx.strokeRect(a, BAND_TOP, b - a, s.height - BAND_TOP);
  }
  drawMarks(ctx, s, band, true);
  drawMarkers(ctx, s);
  drawWaveform(ctx, s, band);
}

/** The whole media at a glance: zones, marks, marker lines and the waveform, without labels. */
export function drawOverview(ctx: CanvasRenderingContext2D, s: StripScene): void {
  const band = { top: 0, bottom: s.height };
  ctx.clearRect(0, 0, s.width, s.height);
  ctx.fillStyle = "#13141f";
  ctx.fillRect(0, 0, s.width, s.height);
  drawZones(ctx, s, band, undefined);
  drawMarks(ctx, s, band, false);
  for (const marker of s.markers) line(ctx, s.toX(marker.time), 0, s.toX(marker.time), s.height, marker.color);
  drawWaveform(ctx, s, band);
}

/** The frame marking the detail strip's window on the overview. */
export function drawFrame(ctx: CanvasRenderingContext2D, frame: { x: number; width: number }, height: number): void {
  ctx.fillStyle = "rgba(129, 140, 248, 0.16)";
  ctx.fillRect(frame.x, 0, frame.width, height);
  ctx.strokeStyle = "#818cf8";
  ctx.lineWidth = 1;
  ctx.strokeRect(frame.x + 0.5, 0.5, Math.max(frame.width - 1, 0), height - 1);
}
