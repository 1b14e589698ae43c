import type { EditorState, KeepSegment, SpeedRange } from "./documentModel";
import { keptSpans } from "./keepSegments";

/** A stretch of the source kept at one speed, and where it starts in the output. */
export interface OutputPiece {
  start: number;
  end: number;
  speed: number;
  outputStart: number;
}

/** The rate of the first speed range holding t, as playback applies it; 1 outside every range. */
export function speedAt(t: number, speedRanges: readonly Pick<SpeedRange, "start" | "end" | "speed">[]): number {
  return speedRanges.find((range) => range.start <= t && t < range.end)?.speed ?? 1;
}

/** The kept spans cut further wherever a speed range begins or ends inside them. */
export function outputPieces(kept: readonly KeepSegment[], speedRanges: readonly Pick<SpeedRange, "start" | "end" | "speed">[]): OutputPiece[] {
  const pieces: OutputPiece[] = [];
  let output = 0;
  for (const span of kept) {
    const inner = speedRanges.flatMap((r) => [r.start, r.end]).filter((t) => t > span.start && t < span.end);
    const bounds = [...new Set([span.start, ...inner, span.end])].sort((a, b) => a - b);
    for (let i = 0; i + 1 < bounds.length; i++) {
      const speed = speedAt(bounds[i], speedRanges);
      pieces.push({ start: bounds[i], end: bounds[i + 1], speed, outputStart: output });
      output += (bounds[i + 1] - bounds[i]) / speed;
    }
  }
  return pieces;
}

/**
 * Where source time t plays in the output. A time inside a cut plays at the joint, which is
 * where the next kept moment starts.
 */
export function sourceToOutputTime(t: number, pieces: readonly OutputPiece[]): number {
  let lo = 0;
  let hi = pieces.length;
  // The first piece that ends after t.
  while (lo < hi) {
    const mid = (lo + hi) >>> 1;
    if (pieces[mid].end <= t) lo = mid + 1;
    else hi = mid;
  }
  if (lo === pieces.length) {
    const last = pieces[pieces.length - 1];
    return last ? last.outputStart + (last.end - last.start) / last.speed : 0;
  }
  const piece = pieces[lo];
  return piece.outputStart + (Math.max(t, piece.start) - piece.start) / piece.speed;
}

export function outputLength(pieces: readonly OutputPiece[]): number {
  return sourceToOutputTime(Infinity, pieces);
}

/** The output's pieces for the document as it stands: its kept time at its speeds. */
export function outputPiecesOf(state: Pick<EditorState, "cutRanges" | "speedRanges" | "duration">): OutputPiece[] {
  return outputPieces(keptSpans(state.cutRanges, state.duration), state.speedRanges);
}
