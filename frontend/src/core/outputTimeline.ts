import type { AdjustedTimeline, TimelineSegment } from "./adjustedTimeline";
import type { EditorState } from "./documentModel";
import { outputLength, outputPiecesOf } from "./outputTime";

/**
 * The source laid out as the output plays it: each kept piece as long as it plays at its speed,
 * each cut closed to nothing at its joint. Its length is the output's, by the export's own rule.
 */
export function buildOutputTimeline(state: Pick<EditorState, "cutRanges" | "speedRanges" | "duration">): AdjustedTimeline {
  const pieces = outputPiecesOf(state);
  const segments: TimelineSegment[] = [];
  let source = 0;
  const closeCut = (end: number, at: number) => {
    if (end > source) segments.push({ kind: "cut", sourceStart: source, sourceEnd: end, displayStart: at, displayEnd: at });
  };
  for (const piece of pieces) {
    closeCut(piece.start, piece.outputStart);
    const displayEnd = piece.outputStart + (piece.end - piece.start) / piece.speed;
    segments.push({ kind: "keep", sourceStart: piece.start, sourceEnd: piece.end, displayStart: piece.outputStart, displayEnd });
    source = piece.end;
  }
  const length = outputLength(pieces);
  closeCut(state.duration, length);
  return { segments: state.duration > 0 ? segments : [], displayDuration: length };
}
