import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { buildAdjustedTimeline, displayToSourceTime, sourceToDisplayTime } from "../core/adjustedTimeline";
import type { ZoneKind } from "../core/documentModel";
import { usePlayback } from "../playback/playbackContext";
import { useEditor, useEditorStore } from "../core/editorContext";
import { isFormControl } from "../ui/formControl";
import { drawTimeline } from "./timelineDrawing";
import {
  applyWheel,
  hitTest,
  MIN_NEW_ZONE,
  resizeZone,
  type View,
  type ZoneHit,
} from "./timelineGeometry";
import { SHOW_THUMBNAILS_KEY } from "./thumbnails";
import { ThumbnailStrip } from "./ThumbnailStrip";
import { startWaveformLoad } from "./waveformLoad";
import type { WaveformData } from "./wav";
import "./timeline.css";

interface Props {
  cutMode: boolean;
  muteMode: boolean;
  gainMode: boolean;
  speedMode: boolean;
  gainModeDb: number;
  speedModeValue: number;
}

type LoadState = { kind: "loading" } | { kind: "loaded" } | { kind: "failed"; text: string };

const ALL_VISIBLE: Record<ZoneKind, boolean> = { cut: true, mute: true, gain: true, speed: true };

const TOGGLES: { kind: ZoneKind; label: string; tooltip: string }[] = [
  { kind: "cut", label: "Cut", tooltip: "Toggle cut zones on the timeline — red overlays show removed segments" },
  { kind: "mute", label: "Mute", tooltip: "Toggle mute zones on the timeline — blue overlays show silenced segments" },
  { kind: "gain", label: "Gain", tooltip: "Toggle gain zones on the timeline — amber overlays show volume adjustments" },
  { kind: "speed", label: "Speed", tooltip: "Toggle speed zones on the timeline — emerald overlays show speed changes" },
];

/** The waveform strip: zones, marks, markers and the playhead over the media's audio; an editing surface too. */
export function WaveformTimeline(props: Props) {
  const store = useEditorStore();
  const { media } = usePlayback();
  const videoUrl = useEditor((s) => s.videoUrl);
  const videoPath = useEditor((s) => s.videoPath);
  const backendUrl = useEditor((s) => s.backendUrl);
  const storeDuration = useEditor((s) => s.duration);
  const cutRanges = useEditor((s) => s.cutRanges);
  const muteRanges = useEditor((s) => s.muteRanges);
  const gainRanges = useEditor((s) => s.gainRanges);
  const speedRanges = useEditor((s) => s.speedRanges);
  const markers = useEditor((s) => s.timelineMarkers);
  const markIn = useEditor((s) => s.markInTime);
  const markOut = useEditor((s) => s.markOutTime);

  const [waveform, setWaveform] = useState<WaveformData | null>(null);
  const [load, setLoad] = useState<LoadState>({ kind: "loading" });
  const [zoom, setZoom] = useState(1);
  const [scroll, setScroll] = useState(0);
  const [adjusted, setAdjusted] = useState(false);
  const [visible, setVisible] = useState(ALL_VISIBLE);
  const [selected, setSelected] = useState<{ type: ZoneKind; id: string } | null>(null);
  const [drawing, setDrawing] = useState<{ start: number; end: number } | null>(null);
  const [cursor, setCursor] = useState("crosshair");
  const [size, setSize] = useState({ width: 0, height: 0 });
  // Retry loads the waveform again: a button named so that only cleared the failure would leave users stuck.
  const [attempt, setAttempt] = useState(0);
  // Read once: no control writes the setting while the timeline lives.
  const [showThumbnails] = useState(() => window.localStorage.getItem(SHOW_THUMBNAILS_KEY) === "true");
  const surfaces = useRef<HTMLDivElement>(null);
  const main = useRef<HTMLCanvasElement>(null);
  const overlay = useRef<HTMLCanvasElement>(null);

  useEffect(() => {
    if (!videoUrl || !videoPath) return;
    return startWaveformLoad(
      { backendUrl, videoPath },
      {
        loaded: (data) => {
          setWaveform(data);
          store.setWaveform(data);
          setLoad({ kind: "loaded" });
        },
        failed: (text) => setLoad({ kind: "failed", text }),
      },
    );
  }, [videoUrl, videoPath, backendUrl, attempt]);

  const zones = { cut: cutRanges, mute: muteRanges, gain: gainRanges, speed: speedRanges };
  const selectedZone =
    selected && zones[selected.type].some((zone) => zone.id === selected.id) ? selected : null;
  const mode: ZoneKind | null = props.cutMode
    ? "cut"
    : props.muteMode
      ? "mute"
      : props.gainMode
        ? "gain"
        : props.speedMode
          ? "speed"
          : null;

  const waveformDuration = waveform?.duration ?? 0;
  const sourceDuration = storeDuration > 0 ? storeDuration : waveformDuration;
  const timeline = useMemo(
    () => buildAdjustedTimeline(sourceDuration, adjusted ? cutRanges : []),
    [sourceDuration, adjusted, cutRanges],
  );
  const total = timeline.displayDuration > 0 ? timeline.displayDuration : waveformDuration;
  const view: View = { width: size.width, zoom, scroll, total };
  const pixelsPerSecond = total > 0 && size.width > 0 ? (size.width * zoom) / total : 0;
  const toX = (t: number) => (sourceToDisplayTime(t, timeline.segments, waveformDuration) - scroll) * pixelsPerSecond;
  const displayToSource = (d: number) => displayToSourceTime(d, timeline.segments, total, waveformDuration);
  const timeAtX = (x: number) =>
    waveform && pixelsPerSecond > 0 ? displayToSource(Math.min(Math.max(scroll + x / pixelsPerSecond, 0), total)) : 0;

  useLayoutEffect(() => {
    const element = surfaces.current;
    if (!element) return;
    const observer = new ResizeObserver(() => setSize({ width: element.clientWidth, height: element.clientHeight }));
    observer.observe(element);
    return () => observer.disconnect();
  }, [load.kind, videoUrl]);

  // The main surface: redrawn on every change it shows, never by playback alone.
  useEffect(() => {
    const canvas = main.current;
    if (!canvas || !waveform || size.width === 0 || pixelsPerSecond === 0) return;
    const ratio = window.devicePixelRatio || 1;
    canvas.width = Math.round(size.width * ratio);
    canvas.height = Math.round(size.height * ratio);
    const ctx = canvas.getContext("2d");
    if (!ctx) return;
    ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
    drawTimeline(ctx, {
      width: size.width,
      height: size.height,
      scroll,
      pixelsPerSecond,
      toX,
      displayToSource,
      waveform,
      zones,
      visible,
      selected: selectedZone,
      drawing: drawing && mode ? { kind: mode, ...drawing } : null,
      markIn,
      markOut,
      markers,
    });
  });

  // The playhead: one line a frame on its own surface, keeping itself in view.
  useEffect(() => {
    let frame = 0;
    const tick = () => {
      frame = requestAnimationFrame(tick);
      const canvas = overlay.current;
      const element = media.current;
      const base = main.current;
      if (!canvas || !base) return;
      if (canvas.width !== base.width || canvas.height !== base.height) {
        canvas.width = base.width;
        canvas.height = base.height;
      }
      const ctx = canvas.getContext("2d");
      if (!ctx) return;
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.clearRect(0, 0, canvas.width, canvas.height);
      if (!(waveformDuration > 0) || !element || pixelsPerSecond === 0) return;
      const p = sourceToDisplayTime(element.currentTime, timeline.segments, waveformDuration);
      const span = size.width / pixelsPerSecond;
      let x = (p - scroll) * pixelsPerSecond;
      if (x < 0 || x > size.width) {
        const next = Math.min(Math.max(p - span / 2, 0), Math.max(0, total - span));
        if (next !== scroll) setScroll(next);
        x = (p - next) * pixelsPerSecond;
      }
      const ratio = canvas.width / Math.max(size.width, 1);
      ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
      ctx.fillStyle = "#6366f1";
      ctx.fillRect(x - 1, 0, 2, size.height);
    };
    frame = requestAnimationFrame(tick);
    return () => cancelAnimationFrame(frame);
  }, [media, waveformDuration, timeline, pixelsPerSecond, scroll, size, total]);

  // The wheel: zoom about the pointer with Ctrl or Meta, otherwise scroll.
  useEffect(() => {
    const canvas = overlay.current;
    if (!canvas) return;
    const onWheel = (event: WheelEvent) => {
      event.preventDefault();
      if (!waveform || pixelsPerSecond === 0) return;
      const x = event.clientX - canvas.getBoundingClientRect().left;
      const next = applyWheel(view, { x, deltaX: event.deltaX, deltaY: event.deltaY, zoomModifier: event.ctrlKey || event.metaKey });
      setZoom(next.zoom);
      setScroll(next.scroll);
    };
    canvas.addEventListener("wheel", onWheel, { passive: false });
    return () => canvas.removeEventListener("wheel", onWheel);
  });

  // Keys ahead of every other handler: Escape drops the selection, Delete removes the selected zone.
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (isFormControl(event.target)) return;
      if (event.key === "Escape") setSelected(null);
      if ((event.key === "Delete" || event.key === "Backspace") && selectedZone) {
        event.preventDefault();
        event.stopImmediatePropagation();
        if (!window.confirm("Delete this zone?")) return;
        store.removeZone(selectedZone.type, selectedZone.id);
        setSelected(null);
      }
    };
    window.addEventListener("keydown", onKey, { capture: true });
    return () => window.removeEventListener("keydown", onKey, { capture: true });
  }, [selectedZone, store]);

  const scene = () => ({ zones, visible, selected: selectedZone, toX, height: size.height });
  const pointer = (event: { clientX: number; clientY: number }) => {
    const bounds = overlay.current!.getBoundingClientRect();
    return { x: event.clientX - bounds.left, y: event.clientY - bounds.top };
  };

  const seek = (t: number) => {
    store.setCurrentTime(t);
    if (media.current) media.current.currentTime = t;
  };

  const onPress = (event: React.MouseEvent) => {
    event.preventDefault();
    if (!waveform) return;
    const at = pointer(event);
    const hit: ZoneHit | null = hitTest(scene(), at.x, at.y, "press");
    let onMove: (x: number) => void = () => {};
    let onRelease: () => void = () => {};
    if (hit) {
      setSelected({ type: hit.type, id: hit.id });
      const zone = zones[hit.type].find((z) => z.id === hit.id);
      const edge = hit.edge;
      if (zone && edge !== "move") {
        const t0 = timeAtX(at.x);
        onMove = (x) => {
          const { start, end } = resizeZone(edge, zone, timeAtX(x) - t0, storeDuration);
          if (start < end) store.updateZoneBounds(hit.type, hit.id, start, end);
        };
      }
    } else {
      setSelected(null);
      if (mode) {
        const start = timeAtX(at.x);
        let range = { start, end: start };
        setDrawing(range);
        onMove = (x) => {
          range = { start, end: timeAtX(x) };
          setDrawing(range);
        };
        onRelease = () => {
          const lo = Math.min(range.start, range.end);
          const hi = Math.max(range.start, range.end);
          if (hi - lo >= MIN_NEW_ZONE) store.addZone(mode, lo, hi, mode === "gain" ? props.gainModeDb : props.speedModeValue);
          setDrawing(null);
        };
      } else {
        seek(timeAtX(at.x));
        onMove = (x) => seek(timeAtX(x));
      }
    }
    setCursor("grabbing");
    const move = (e: MouseEvent) => onMove(pointer(e).x);
    const up = () => {
      onRelease();
      setCursor("crosshair");
      window.removeEventListener("mousemove", move);
      window.removeEventListener("mouseup", up);
    };
    window.addEventListener("mousemove", move);
    window.addEventListener("mouseup", up);
  };

  const onHover = (event: React.MouseEvent) => {
    if (cursor === "grabbing" || !waveform) return;
    const at = pointer(event);
    setCursor(hitTest(scene(), at.x, at.y, "shape") ? "ew-resize" : "crosshair");
  };

  if (!videoUrl) return <div className="timeline-empty muted">Load a video to see the waveform</div>;

  return (
    <div className="timeline">
      <div className="timeline-header">
        <span className="timeline-caption">Timeline</span>
        {props.cutMode && <span className="badge badge-cut">Cut mode</span>}
        {props.muteMode && <span className="badge badge-mute">Mute mode</span>}
        {props.gainMode && <span className="badge badge-gain">Gain mode ({props.gainModeDb.toFixed(1)} dB)</span>}
        {props.speedMode && <span className="badge badge-speed">Speed mode ({props.speedModeValue.toFixed(2)}x)</span>}
        {markIn !== null && <span className="badge badge-mark">I {markIn.toFixed(2)}s</span>}
        {markOut !== null && <span className="badge badge-mark">O {markOut.toFixed(2)}s</span>}
        <span className="timeline-controls">
          <label title="Compress cut regions to preview the output timeline without gaps">
            <input type="checkbox" checked={adjusted} onChange={(e) => setAdjusted(e.target.checked)} /> Show adjusted
            timeline
          </label>
          <span className="toolbar-separator" />
          <span className="timeline-caption">Show zones</span>
          {TOGGLES.map(({ kind, label, tooltip }) => (
            <button
              key={kind}
              type="button"
              className={`zone-toggle zone-toggle-${kind}${visible[kind] ? " on" : ""}`}
              title={tooltip}
              aria-pressed={visible[kind]}
              onClick={() => {
                setVisible({ ...visible, [kind]: !visible[kind] });
                if (selectedZone?.type === kind) setSelected(null);
              }}
            >
              {label}
            </button>
          ))}
          <span className="toolbar-separator" />
          <span className="muted timeline-hint">Scroll · Ctrl+Scroll to zoom</span>
        </span>
      </div>
      {load.kind === "failed" ? (
        <div className="timeline-failure">
          <span aria-hidden="true">⚠</span>
          <span className="timeline-failure-text" title="Highlight this text to copy">
            {load.text}
          </span>
          <button
            type="button"
            className="button-secondary"
            onClick={() => {
              setWaveform(null);
              store.setWaveform(null);
              setLoad({ kind: "loading" });
              setAttempt((n) => n + 1);
            }}
          >
            Retry
          </button>
        </div>
      ) : load.kind === "loading" && !waveform ? (
        <div className="timeline-loading muted">
          <span className="spin" aria-hidden="true">
            ◌
          </span>{" "}
          Loading waveform...
        </div>
      ) : (
        <>
        {showThumbnails && waveform && <ThumbnailStrip total={total} videoUrl={videoUrl} />}
        <div className="timeline-surfaces" ref={surfaces}>
          <canvas ref={main} className="timeline-canvas" style={{ width: size.width, height: size.height }} />
          <canvas
            ref={overlay}
            className="timeline-canvas"
            style={{ width: size.width, height: size.height, cursor }}
            onMouseDown={onPress}
            onMouseMove={onHover}
          />
        </div>
        </>
      )}
    </div>
  );
}
