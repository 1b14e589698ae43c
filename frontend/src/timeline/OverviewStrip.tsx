import { useEffect, useRef } from "react";
import type { TimelineMarker, ZoneKind } from "../core/documentModel";
import type { EditorStore } from "../core/editorStore";
import { watchPlayhead } from "../core/playhead";
import type { SoundLevels } from "../core/wordCut";
import { useWindowDrag } from "../ui/windowDrag";
import { logicalContext, useElementSize } from "./canvasSurface";
import { overviewScene } from "./stripScenes";
import { placeLine } from "./playheadLine";
import { drawFrame, drawOverview, type StripScene } from "./timelineDrawing";
import type { TimelineMapping } from "./timelineMapping";
import { detailSpan, dragWindow, grabWindow, overviewFrame, overviewTime, type ViewWindow } from "./viewWindow";

/** A press that moves less than this is a click. */
const CLICK_SLOP = 3;
const PLAYHEAD_WIDTH = 1;

export const OVERVIEW_HELP =
  "The whole media: the frame marks what the strip below shows. Click to show that moment below and move the playhead there; drag to move the frame without moving the playhead.";

interface Props {
  store: Pick<EditorStore, "getState" | "subscribe">;
  waveform: SoundLevels;
  mapping: TimelineMapping;
  view: ViewWindow;
  onView(view: ViewWindow): void;
  zones: StripScene["zones"];
  visible: Record<ZoneKind, boolean>;
  markIn: number | null;
  markOut: number | null;
  markers: readonly TimelineMarker[];
  seek(time: number): void;
}

/**
 * The overview above the detail strip. Its picture of the whole media is drawn only when the
 * document or its size changes; the frame has a surface of its own on top, and the playhead is a
 * line over both.
 */
export function OverviewStrip(props: Props) {
  const { waveform, mapping, view, zones, visible, markIn, markOut, markers } = props;
  const [box, size] = useElementSize<HTMLDivElement>();
  const picture = useRef<HTMLCanvasElement>(null);
  const overlay = useRef<HTMLCanvasElement>(null);
  const playhead = useRef<HTMLDivElement>(null);
  const latest = useRef(props);
  useEffect(() => {
    latest.current = props;
  });
  const startDrag = useWindowDrag();

  useEffect(() => {
    const ctx = logicalContext(picture.current, size.width, size.height);
    if (!ctx || !(mapping.total > 0)) return;
    drawOverview(ctx, overviewScene({ waveform, zones, visible, markIn, markOut, markers }, mapping, size));
  }, [size, mapping, waveform, zones, visible, markIn, markOut, markers]);

  // The frame moves with the detail's window, the playhead with playback.
  useEffect(() => {
    const ctx = logicalContext(overlay.current, size.width, size.height);
    if (ctx && mapping.total > 0) drawFrame(ctx, overviewFrame(view, size.width), size.height);
  }, [size, view, mapping]);
  useEffect(
    () =>
      watchPlayhead(props.store, (position) => {
        const x = size.width > 0 && mapping.total > 0 ? (mapping.toDisplay(position) / mapping.total) * size.width : null;
        placeLine(playhead.current, x, PLAYHEAD_WIDTH);
      }),
    [props.store, size, mapping],
  );

  const onPress = (event: React.MouseEvent) => {
    event.preventDefault();
    const left = overlay.current!.getBoundingClientRect().left;
    const timeAt = (clientX: number) => overviewTime(clientX - left, size.width, latest.current.mapping.total);
    const pressedAt = timeAt(event.clientX);
    const { view: taken, grab } = grabWindow(latest.current.view, pressedAt);
    props.onView(taken);
    let moved = false;
    const follow = (e: MouseEvent) => {
      moved ||= Math.abs(e.clientX - event.clientX) > CLICK_SLOP;
      if (moved) latest.current.onView(dragWindow(latest.current.view, grab, timeAt(e.clientX)));
    };
    // The release counts as the last move: a quick drag's final move may come with it alone.
    startDrag(follow, (e) => {
      follow(e);
      if (!moved) latest.current.seek(latest.current.mapping.toSource(pressedAt));
    });
  };

  const shown = detailSpan(view);
  return (
    <div
      className="timeline-overview"
      ref={box}
      title={OVERVIEW_HELP}
      data-window-start={shown.start}
      data-window-end={shown.end}
      data-total={mapping.total}
    >
      <canvas ref={picture} className="timeline-overview-canvas" style={{ width: size.width, height: size.height }} />
      <canvas
        ref={overlay}
        className="timeline-overview-canvas"
        style={{ width: size.width, height: size.height }}
        onMouseDown={onPress}
      />
      <div ref={playhead} className="timeline-playhead" style={{ width: PLAYHEAD_WIDTH }} />
    </div>
  );
}
