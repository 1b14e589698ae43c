import { LoaderCircle, TriangleExclamationPoint } from "lucide-react";
import { useEffect, useMemo, useRef, useState } from "react";
import { useShallow } from "zustand/react/shallow";
import { buildOutputTimeline } from "../core/outputTimeline";
import { newZoneValue, ZONE_KINDS, zoneListsByKind, type ZoneKind, type ZoneMode, type ZoneModeValues } from "../core/zoneKinds";
import { usePlayback } from "../playback/playbackContext";
import { useEditor, useEditorStore } from "../core/editorContext";
import { watchPlayhead } from "../core/playhead";
import { DetailsToggle } from "../ui/DetailsToggle";
import { logicalContext, useElementSize } from "./canvasSurface";
import { OverviewStrip } from "./OverviewStrip";
import { detailScene } from "./stripScenes";
import { placeLine } from "./playheadLine";
import { drawTimeline } from "./timelineDrawing";
import { applyWheel, clampScroll } from "./timelineGeometry";
import { timelineMapping } from "./timelineMapping";
import { TimelineHeader } from "./TimelineHeader";
import { SHOW_THUMBNAILS_KEY } from "./thumbnails";
import { ThumbnailStrip } from "./ThumbnailStrip";
import { useTimelineInteraction } from "./useTimelineInteraction";
import { useWaveform } from "./useWaveform";
import { following, zoomedTo, type ViewWindow } from "./viewWindow";
import { indexByKind } from "./visibleZones";
import { levelsDuration } from "./wav";
import { zoomTarget } from "./zoomTarget";
import "./timeline.css";

interface Props {
  /** The toolbar's zone mode and the numbers its new zones get. */
  mode: ZoneMode;
  modeValues: ZoneModeValues;
}

const ALL_VISIBLE = Object.fromEntries(ZONE_KINDS.map((kind) => [kind, true])) as Record<ZoneKind, boolean>;
const NO_EDITS = { cutRanges: [], speedRanges: [] };
const PLAYHEAD_WIDTH = 2;

/**
 * The waveform timeline: an overview of the whole media above a detail strip that zooms, with
 * zones, marks, markers and the playhead over the media's audio; the detail strip is an editing surface too.
 */
export function WaveformTimeline(props: Props) {
  const store = useEditorStore();
  const { media } = usePlayback();
  const videoUrl = useEditor((s) => s.videoUrl);
  const storeDuration = useEditor((s) => s.duration);
  const cutRanges = useEditor((s) => s.cutRanges);
  const speedRanges = useEditor((s) => s.speedRanges);
  const zones = useEditor(useShallow(zoneListsByKind));
  const markers = useEditor((s) => s.timelineMarkers);
  const markIn = useEditor((s) => s.markInTime);
  const markOut = useEditor((s) => s.markOutTime);
  const canZoomToSelection = useEditor((s) => (s.markInTime !== null && s.markOutTime !== null) || s.selectedWordIndices.length > 0);

  const { waveform, failure, retry } = useWaveform(store);
  const [detail, setDetail] = useState({ zoom: 1, scroll: 0 });
  const [adjusted, setAdjusted] = useState(false);
  const [visible, setVisible] = useState(ALL_VISIBLE);
  // Read once: no control writes the setting while the timeline lives.
  const [showThumbnails] = useState(() => window.localStorage.getItem(SHOW_THUMBNAILS_KEY) === "true");
  const showsSurfaces = Boolean(videoUrl) && failure === null && waveform !== null;
  const [surfaces, size] = useElementSize<HTMLDivElement>();
  const main = useRef<HTMLCanvasElement>(null);
  const overlay = useRef<HTMLDivElement>(null);
  const playhead = useRef<HTMLDivElement>(null);

  const waveformDuration = waveform ? levelsDuration(waveform) : 0;
  const sourceDuration = storeDuration > 0 ? storeDuration : waveformDuration;
  const mapping = useMemo(() => {
    const edits = adjusted ? { cutRanges, speedRanges } : NO_EDITS;
    return timelineMapping(buildOutputTimeline({ duration: sourceDuration, ...edits }), waveformDuration);
  }, [sourceDuration, waveformDuration, adjusted, cutRanges, speedRanges]);
  const { total } = mapping;
  const view: ViewWindow = useMemo(() => clampScroll({ ...detail, total }), [detail, total]);
  const pixelsPerSecond = total > 0 && size.width > 0 ? (size.width * view.zoom) / total : 0;
  const toX = (t: number) => (mapping.toDisplay(t) - view.scroll) * pixelsPerSecond;
  const zoneIndexes = useMemo(() => indexByKind(zones), [zones]);
  const seek = (t: number) => {
    store.setCurrentTime(t);
    if (media.current) media.current.currentTime = t;
  };

  const interaction = useTimelineInteraction(store, {
    scene: { zones, visible, toX, height: size.height },
    timeAtX: (x) => (waveform && pixelsPerSecond > 0 ? mapping.toSource(Math.min(Math.max(view.scroll + x / pixelsPerSecond, 0), total)) : 0),
    pointer: (event) => {
      const bounds = overlay.current!.getBoundingClientRect();
      return { x: event.clientX - bounds.left, y: event.clientY - bounds.top };
    },
    ready: waveform !== null,
    mode: props.mode,
    valueFor: (kind) => newZoneValue(kind, props.modeValues),
    seek,
  });

  // The detail strip: redrawn on every change it shows, never by playback alone, at a cost of what its window holds.
  useEffect(() => {
    const ctx = logicalContext(main.current, size.width, size.height);
    if (!ctx || !waveform || pixelsPerSecond === 0) return;
    const content = { waveform, zoneIndexes, visible, markIn, markOut, markers };
    drawTimeline(ctx, detailScene(content, mapping, size, view, { selected: interaction.selected, drawing: interaction.drawing }));
  });

  // The playhead, one line on the overlay. When it moves out of the window (playing on, or a
  // seek elsewhere) the window follows it; a window moved away from a resting playhead stays put.
  const playheadLayer = useRef((_position: number, _follow: boolean) => {});
  useEffect(() => {
    playheadLayer.current = (position, follow) => {
      if (pixelsPerSecond === 0) return placeLine(playhead.current, null, PLAYHEAD_WIDTH);
      const p = mapping.toDisplay(position);
      const followed = follow ? following(view, p) : view;
      if (followed !== view) setDetail({ zoom: followed.zoom, scroll: followed.scroll });
      placeLine(playhead.current, (p - followed.scroll) * pixelsPerSecond, PLAYHEAD_WIDTH);
    };
    playheadLayer.current(store.getState().currentTime, false);
  });
  useEffect(() => {
    let subscribing = true;
    const unsubscribe = watchPlayhead(store, (position) => playheadLayer.current(position, !subscribing));
    subscribing = false;
    return unsubscribe;
  }, [store]);

  // The wheel: zoom about the pointer with Ctrl or Meta, otherwise scroll.
  useEffect(() => {
    const surface = overlay.current;
    if (!surface) return;
    const onWheel = (event: WheelEvent) => {
      event.preventDefault();
      if (!waveform || pixelsPerSecond === 0) return;
      const x = event.clientX - surface.getBoundingClientRect().left;
      const next = applyWheel(
        { ...view, width: size.width },
        { x, deltaX: event.deltaX, deltaY: event.deltaY, zoomModifier: event.ctrlKey || event.metaKey },
      );
      setDetail({ zoom: next.zoom, scroll: next.scroll });
    };
    surface.addEventListener("wheel", onWheel, { passive: false });
    return () => surface.removeEventListener("wheel", onWheel);
  });

  const zoomToSelection = () => {
    const span = zoomTarget(store.getState());
    if (!span || !(total > 0)) return;
    const next = zoomedTo(view, mapping.toDisplay(span.start), mapping.toDisplay(span.end));
    setDetail({ zoom: next.zoom, scroll: next.scroll });
  };

  if (!videoUrl) return <div className="timeline-empty muted">Load a video to see the waveform</div>;

  const nothingKept = adjusted && sourceDuration > 0 && !(total > 0);
  return (
    <div className="timeline">
      <TimelineHeader
        mode={props.mode}
        modeValues={props.modeValues}
        markIn={markIn}
        markOut={markOut}
        adjusted={adjusted}
        onAdjusted={setAdjusted}
        visible={visible}
        onToggle={(kind) => {
          setVisible({ ...visible, [kind]: !visible[kind] });
          interaction.hide(kind);
        }}
        canZoomToSelection={canZoomToSelection && showsSurfaces && !nothingKept}
        onZoomToSelection={zoomToSelection}
      />
      {failure !== null ? (
        <div className="timeline-failure">
          <TriangleExclamationPoint size={14} aria-hidden="true" />
          <span className="timeline-failure-text">
            {failure.text}
            <DetailsToggle details={failure.details} />
          </span>
          {/* Loads the waveform again: a button that only cleared the failure would leave users stuck. */}
          <button type="button" className="button-secondary" onClick={retry}>
            Retry
          </button>
        </div>
      ) : !waveform ? (
        <div className="timeline-loading muted">
          <span className="spin" aria-hidden="true">
            <LoaderCircle size={14} />
          </span>{" "}
          Loading waveform...
        </div>
      ) : nothingKept ? (
        <div className="timeline-loading muted">Everything is cut, so the output is empty. Turn off “Show adjusted timeline” to see the source.</div>
      ) : (
        <>
          {showThumbnails && <ThumbnailStrip total={total} videoUrl={videoUrl} />}
          <OverviewStrip
            store={store}
            waveform={waveform}
            mapping={mapping}
            view={view}
            onView={(next) => setDetail({ zoom: next.zoom, scroll: next.scroll })}
            zones={zones}
            visible={visible}
            markIn={markIn}
            markOut={markOut}
            markers={markers}
            seek={seek}
          />
          <div className="timeline-surfaces" ref={surfaces}>
            <canvas ref={main} className="timeline-canvas" style={{ width: size.width, height: size.height }} />
            <div
              ref={overlay}
              className="timeline-overlay"
              style={{ cursor: interaction.cursor }}
              onMouseDown={interaction.onPress}
              onMouseMove={interaction.onHover}
            >
              <div ref={playhead} className="timeline-playhead" style={{ width: PLAYHEAD_WIDTH }} />
            </div>
          </div>
        </>
      )}
    </div>
  );
}
