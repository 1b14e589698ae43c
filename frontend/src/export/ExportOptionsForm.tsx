import { X } from "lucide-react";
import { lastPathComponent } from "../core/additionalClips";
import { useEditor } from "../core/editorContext";
import type { HostBridge } from "../platform/hostBridge";
import { isVideoFormat } from "../platform/mediaKinds";
import { Check, Choice, Slider } from "../ui/controls";
import { formatChoices } from "./exportFormats";
import { useBackgroundRemoval } from "./useBackgroundRemoval";
import type { BackgroundReplacement, Captions, ExportOptions, LoudnessPreset, Mp3Rate, Resolution } from "./exportRequest";

interface Props {
  options: ExportOptions;
  change(changes: Partial<ExportOptions>): void;
  /** Whether the open media is audio: offers WAV and hides the background section. */
  audio: boolean;
  host: Pick<HostBridge, "openFile" | "backgroundRemoval">;
}

const RESOLUTIONS = [
  ["720p", "720p (HD)"],
  ["1080p", "1080p (Full HD)"],
  ["4k", "4K (Ultra HD)"],
] as const satisfies readonly (readonly [Resolution, string])[];

const MP3_RATES = [
  ["vbr", "Variable rate (best for size and quality)"],
  [128, "Constant 128 kb/s"],
  [192, "Constant 192 kb/s"],
  [256, "Constant 256 kb/s"],
  [320, "Constant 320 kb/s"],
] as const satisfies readonly (readonly [Mp3Rate, string])[];

const LOUDNESS_PRESETS = [
  ["podcast", "Podcast (-16 LUFS stereo, -19 mono)"],
  ["streaming", "Streaming video (-14 LUFS)"],
  ["broadcast", "Broadcast (-23 LUFS)"],
] as const satisfies readonly (readonly [LoudnessPreset, string])[];

const CAPTIONS = [
  ["none", "No captions"],
  ["burn-in", "Burn-in (permanent)"],
  ["sidecar", "Sidecar SRT file"],
] as const satisfies readonly (readonly [Captions, string])[];

const REPLACEMENTS = [
  ["blur", "Blur background"],
  ["color", "Solid color"],
  ["image", "Custom image"],
] as const satisfies readonly (readonly [BackgroundReplacement, string])[];

const IMAGE_FILTERS = [
  { name: "Image Files", extensions: ["png", "jpg", "jpeg", "webp", "bmp"] },
  { name: "All Files", extensions: ["*"] },
];

const MODES = [
  {
    mode: "fast",
    name: "Fast",
    line: "Stream copy when possible",
    title: "Copies the streams without re-encoding when the edit changes nothing in them; an edit with cuts, zones or effects is re-encoded",
  },
  { mode: "reencode", name: "Re-encode", line: "Custom quality, slower", title: "Full re-encode — applies cuts, gain, speed, zoom, captions, and effects" },
] as const;

const percent = (value: number) => `${Math.round(value * 100)}%`;

/** Every output option of the export panel, top to bottom. */
export function ExportOptionsForm({ options, change, audio, host }: Props) {
  const music = useEditor((s) => s.backgroundMusic);
  const background = useBackgroundRemoval(host, audio);
  const clipCount = useEditor((s) => s.additionalClips.length);
  const zoom = (changes: Partial<ExportOptions["zoom"]>) => change({ zoom: { ...options.zoom, ...changes } });

  const chooseCover = async () => {
    const path = await host.openFile({ filters: IMAGE_FILTERS });
    if (path) change({ coverImage: path });
  };

  const chooseImage = async () => {
    const path = await host.openFile({ filters: IMAGE_FILTERS });
    if (path) change({ backgroundReplacementValue: path });
  };

  return (
    <>
      <div className="panel-field">
        <span>Export Mode</span>
        <div className="panel-row">
          {MODES.map(({ mode, name, line, title }) => (
            <button
              key={mode}
              type="button"
              className={`export-mode${options.mode === mode ? " active" : ""}`}
              aria-pressed={options.mode === mode}
              title={title}
              onClick={() => change({ mode })}
            >
              <strong>{name}</strong>
              <span className="panel-note">{line}</span>
            </button>
          ))}
        </div>
      </div>
      {options.mode === "reencode" && (
        <Choice
          label="Resolution"
          title="Output video resolution — higher resolution = larger file"
          value={options.resolution}
          options={RESOLUTIONS}
          onChange={(resolution) => change({ resolution })}
        />
      )}
      <Choice
        label="Format"
        title="Output container format — MP4 is most compatible"
        value={options.format}
        options={formatChoices(audio)}
        onChange={(format) => change({ format })}
      />
      {options.format === "mp3" && (
        <Choice
          label="MP3 rate"
          title="A variable rate spends bits where the sound needs them; some hosts ask for a constant one"
          value={options.mp3Rate}
          options={MP3_RATES}
          onChange={(mp3Rate) => change({ mp3Rate })}
        />
      )}
      <Check
        label="Video zoom / punch-in"
        title="Crop and reposition the video frame — useful for removing black bars or reframing"
        note="Crop and zoom into the center of the video. Requires re-encode."
        checked={options.zoom.enabled}
        onChange={(enabled) => zoom({ enabled })}
      />
      {options.zoom.enabled && (
        <div className="panel-indent">
          <Slider
            label="Zoom:"
            title="Magnification level — 1.0x is original, higher values zoom in"
            value={options.zoom.zoomFactor}
            min={1}
            max={3}
            step={0.05}
            readout={`${options.zoom.zoomFactor.toFixed(2)}x`}
            onChange={(zoomFactor) => zoom({ zoomFactor })}
          />
          <Slider
            label="Pan X:"
            title="Horizontal position of the crop window — negative moves left, positive moves right"
            value={options.zoom.panX}
            min={-1}
            max={1}
            step={0.05}
            readout={percent(options.zoom.panX)}
            onChange={(panX) => zoom({ panX })}
          />
          <Slider
            label="Pan Y:"
            title="Vertical position of the crop window — negative moves up, positive moves down"
            value={options.zoom.panY}
            min={-1}
            max={1}
            step={0.05}
            readout={percent(options.zoom.panY)}
            onChange={(panY) => zoom({ panY })}
          />
        </div>
      )}
      {!audio && (
        <>
          <Check
            label="Remove background"
            title="Remove or replace the background behind the speaker"
            note={background?.reason ?? "Replace or blur the background."}
            disabled={!background?.available}
            checked={options.removeBackground}
            onChange={(removeBackground) => change({ removeBackground })}
          />
          {options.removeBackground && (
            <div className="panel-indent">
              <Choice
                label="Background replacement"
                title="Background replacement"
                value={options.backgroundReplacement}
                options={REPLACEMENTS}
                onChange={(backgroundReplacement) => change({ backgroundReplacement })}
              />
              {options.backgroundReplacement === "color" && (
                <input
                  className="panel-input"
                  aria-label="Background colour"
                  placeholder="#00FF00"
                  value={options.backgroundReplacementValue || "#00FF00"}
                  onChange={(event) => change({ backgroundReplacementValue: event.target.value })}
                />
              )}
              {options.backgroundReplacement === "image" && (
                <>
                  <button type="button" className="button-secondary" onClick={() => void chooseImage()}>
                    Choose Image…
                  </button>
                  <input
                    className="panel-input"
                    aria-label="Background image path"
                    placeholder="/path/to/background.png"
                    value={options.backgroundReplacementValue}
                    onChange={(event) => change({ backgroundReplacementValue: event.target.value })}
                  />
                  <p className="panel-note">Place a background image file path above.</p>
                </>
              )}
            </div>
          )}
        </>
      )}
      {music && <p className="muted">Background music: {lastPathComponent(music.path)}</p>}
      {clipCount > 0 && (
        <p className="muted">
          {clipCount} additional clip{clipCount > 1 ? "s" : ""} appended
        </p>
      )}
      <Check
        label="Normalize loudness"
        title="Normalize audio to a consistent loudness target"
        note="Apply LUFS normalization during export. Requires re-encode."
        checked={options.normalizeAudio}
        onChange={(normalizeAudio) => change({ normalizeAudio })}
      />
      {options.normalizeAudio && (
        <Choice
          label="Loudness target"
          title="The loudness the platform expects; true peaks stay under -1 dBTP"
          value={options.loudnessPreset}
          options={LOUDNESS_PRESETS}
          onChange={(loudnessPreset) => change({ loudnessPreset })}
        />
      )}
      <Check
        label="Enhance audio (Studio Sound)"
        title="Apply noise reduction and speech enhancement"
        checked={options.enhanceAudio}
        onChange={(enhanceAudio) => change({ enhanceAudio })}
      />
      <div className="panel-field">
        <span>Tags</span>
        <input
          className="panel-input"
          aria-label="Title"
          title="The title written into the file"
          placeholder="Title"
          value={options.title}
          onChange={(event) => change({ title: event.target.value })}
        />
        <input
          className="panel-input"
          aria-label="Artist"
          title="The artist or show written into the file"
          placeholder="Artist"
          value={options.artist}
          onChange={(event) => change({ artist: event.target.value })}
        />
        {!isVideoFormat(options.format) && options.format !== "wav" && (
          <div className="panel-row">
            <button type="button" className="button-secondary" title="The artwork players show for this file" onClick={() => void chooseCover()}>
              {options.coverImage ? "Change Cover…" : "Choose Cover…"}
            </button>
            {options.coverImage && (
              <>
                <span className="muted grow">{lastPathComponent(options.coverImage)}</span>
                <button type="button" className="icon-button" aria-label="Remove cover" title="Remove cover" onClick={() => change({ coverImage: null })}>
                  <X size={14} aria-hidden="true" />
                </button>
              </>
            )}
          </div>
        )}
      </div>
      <Choice
        label="Captions"
        title="Burn captions into video, export as separate SRT/VTT file, or none"
        value={options.captions}
        options={CAPTIONS}
        onChange={(captions) => change({ captions })}
      />
    </>
  );
}
