import { AudioWaveform, Bookmark, Download, EighthNotes, Keyboard, Pencil, Play, Scissors, Sparkles } from "lucide-react";
import type { ReactNode } from "react";
import { useAiSettings } from "../tools/aiSettingsContext";
import { providerOf, type AiSettingsState } from "../tools/aiSettingsStore";
import { Card } from "./settingsControls";
import "./help.css";

const Section = (props: { icon: ReactNode; title: string; children: ReactNode }) => <Card {...props} className="help-section" />;

const Step = ({ n, children }: { n?: number; children: ReactNode }) => (
  <div className="help-step">
    <span className="help-step-number">{n}</span>
    <span>{children}</span>
  </div>
);

const Bullet = ({ children }: { children: ReactNode }) => (
  <div className="help-bullet">
    <span className="help-dot" aria-hidden="true" />
    <span>{children}</span>
  </div>
);

const Key = ({ children }: { children: string }) => <kbd className="help-key">{children}</kbd>;
const quoted = (words: string[]) => words.map((w) => `"${w}"`).join(", ");

const SHORTCUTS: [string, string][] = [
  ["Space", "Play / Pause"],
  ["J K L", "Slow / Pause / Speed"],
  ["← →", "Skip 5s back / forward"],
  ["I / O", "Mark In / Out points"],
  ["Delete", "Cut selected / marked range"],
  ["Ctrl+Z", "Undo"],
  ["Ctrl+Shift+Z", "Redo"],
  ["Ctrl+S", "Save project"],
  ["Ctrl+E", "Export"],
  ["Ctrl+F", "Find in transcript"],
  ["?", "Toggle cheatsheet"],
];

const LOOPBACK = /^(localhost|127(\.\d{1,3}){3}|\[::1\])$/i;

/**
 * Where the AI tools send the transcript, or null while they use the local model or an Ollama on
 * this machine: the footer must not promise that no data leaves the machine when it does.
 */
export function aiDestination(settings: Pick<AiSettingsState, "providers" | "defaultProvider">): string | null {
  if (settings.defaultProvider === "local") return null;
  if (settings.defaultProvider === "openai") return "OpenAI";
  if (settings.defaultProvider === "claude") return "Anthropic (Claude)";
  const address = providerOf(settings, "ollama").baseUrl || "http://localhost:11434";
  try {
    return LOOPBACK.test(new URL(address).hostname) ? null : `the Ollama server at ${address}`;
  } catch {
    return `the Ollama server at ${address}`;
  }
}

/** A fixed reference of the features and shortcuts; its last button opens the live shortcut list. */
export function HelpPanel() {
  const destination = useAiSettings(aiDestination);
  return (
    <div className="help-panel">
      <h3 className="help-heading">
        <span aria-hidden="true">? </span>Help &amp; Reference
      </h3>

      <Section icon={<Play size={16} />} title="Getting Started">
        <Step n={1}>
          Open a video file — click <strong>File &gt; Open File</strong> or press <Key>Ctrl+O</Key>
        </Step>
        <Step n={2}>Wait for transcription — Whisper processes your audio and creates a word-level transcript</Step>
        <Step n={3}>
          Edit by selecting words — choose <strong>Cut</strong>, <strong>Mute</strong>, <strong>Sound Gain</strong>, or{" "}
          <strong>Speed Adjust</strong> from the toolbar
        </Step>
        <Step n={4}>Use AI tools — detect filler words, find clips, re-transcribe with a different model</Step>
        <Step n={5}>Export — apply all edits and save your final video</Step>
        <Step>
          Press <Key>?</Key> anytime to see all keyboard shortcuts
        </Step>
      </Section>

      <Section icon={<Scissors size={16} />} title="Cut / Mute / Sound Gain / Speed Adjust">
        <p className="muted">These are time-range edits applied during export. You create them in three ways:</p>
        <Bullet>Select words in the transcript — the toolbar buttons create a zone from the selected word range</Bullet>
        <Bullet>
          Use <strong>Mark In</strong> (<Key>I</Key>) and <strong>Mark Out</strong> (<Key>O</Key>) on the timeline, then
          clicking the toolbar button
        </Bullet>
        <Bullet>
          Click a toolbar button to enter <strong>zone mode</strong>, then drag on the waveform timeline to draw a zone
        </Bullet>
        <p className="muted">
          <strong>Cut</strong> — removes the segment from the output entirely
          <br />
          <strong>Mute</strong> — silences the audio but keeps the video
          <br />
          <strong>Sound Gain</strong> — adjusts volume (positive = louder, negative = quieter)
          <br />
          <strong>Speed Adjust</strong> — changes playback speed (1.0x = normal, 2.0x = double)
        </p>
        <p className="muted">
          View and manage all zones in the <strong>Edit Zones</strong> panel. Click a zone on the waveform to select it —
          drag edges to resize, drag the body to move.
        </p>
      </Section>

      <Section icon={<AudioWaveform size={16} />} title="Waveform Timeline">
        <Bullet>Click to seek, drag to scrub through the video</Bullet>
        <Bullet>Enter zone mode from the toolbar, then drag on the waveform to create a zone</Bullet>
        <Bullet>Click an existing zone to select it — drag edges to resize, drag body to move</Bullet>
        <Bullet>
          <Key>Delete</Key> or <Key>Backspace</Key> removes the selected zone (with confirmation)
        </Bullet>
        <Bullet>
          <Key>Ctrl+Scroll</Key> to zoom in/out, scroll to pan horizontally
        </Bullet>
        <Bullet>
          The overview on top always shows the whole media, its frame what the strip below shows: click it to jump there
          (the playhead moves too), drag it to move the strip without moving the playhead
        </Bullet>
        <Bullet>
          <strong>Zoom to selection</strong> (<Key>Z</Key>) fills the strip with the marked range, or else the selected words
        </Bullet>
        <Bullet>Drag the timeline's top edge to make it taller or shorter; the height is kept for next time</Bullet>
        <Bullet>Toggle individual zone types on/off with the colored buttons above the waveform</Bullet>
        <Bullet>"Show adjusted timeline" shows the output as the export plays it: cuts closed up, speed zones at their speed</Bullet>
      </Section>

      <Section icon={<Pencil size={16} />} title="Transcript Editing">
        <Bullet>
          Click a word to select it, <Key>Shift+Click</Key> to extend the selection
        </Bullet>
        <Bullet>
          <Key>Ctrl+Click</Key> any word to seek the video to that exact timestamp
        </Bullet>
        <Bullet>Double-click any word to edit its text directly</Bullet>
        <Bullet>Words with low confidence get an orange dotted underline — adjust the threshold in Settings</Bullet>
        <Bullet>
          <Key>Ctrl+F</Key> to search the transcript — navigate matches with <Key>Enter</Key> / <Key>Shift+Enter</Key>
        </Bullet>
        <Bullet>
          Select a word range and click <strong>Re-transcribe</strong> to re-run Whisper on just that segment
        </Bullet>
      </Section>

      <Section icon={<Bookmark size={16} />} title="Chapter Marks">
        <Bullet>Add markers at the current playhead position with a label and color</Bullet>
        <Bullet>
          Use <Key>I</Key> / <Key>O</Key> keys to set mark in/out points on the timeline
        </Bullet>
        <Bullet>
          Markers auto-sort as chapters — click <strong>Copy as YouTube timestamps</strong> to get chapter text
        </Bullet>
        <Bullet>
          <strong>Suggest chapter titles</strong> asks the AI model for a title for each chapter from what is said in it;{" "}
          <strong>Use these titles</strong> takes them all in one undo step
        </Bullet>
      </Section>

      <Section icon={<Sparkles size={16} />} title="AI Tools">
        <p className="muted">
          <strong>Filler Words</strong> — detects hesitations ({quoted(["um", "uh"])}) and repeated words on this computer;
          with Ollama, OpenAI or Claude also {quoted(["like", "you know"])} and similar words. Add custom fillers (e.g.{" "}
          {quoted(["okay", "alright"])}). <strong>Apply All</strong> creates cut ranges for every detection at once.
        </p>
        <p className="muted">
          <strong>Create Clips</strong> — finds the most engaging passages of whole sentences, 20-60 seconds long, for
          TikTok, YouTube Shorts, or Instagram Reels. The local model judges each passage on its own and titles the best
          ones; Ollama, OpenAI and Claude read the whole transcript.
        </p>
        <p className="muted">
          <strong>Reprocess</strong> — re-run transcription with a different Whisper model. Larger models are more accurate
          but slower. English-only models are faster for English content.
        </p>
        <p className="muted">
          The AI tools use a small model that runs on this computer, with no setup: it is downloaded (about 720 MB) and
          converted once, the first time a tool needs it, and works offline from then on. For better results choose an
          Ollama instance, or OpenAI or Claude with your API key, in Settings.
        </p>
      </Section>

      <Section icon={<Download size={16} />} title="Export">
        <Bullet>
          <strong>Fast mode</strong> (stream copy): instant, no quality loss — but doesn't apply cuts or effects
        </Bullet>
        <Bullet>
          <strong>Re-encode mode</strong>: applies all edits — cuts, gain, speed, zoom, captions, background music
        </Bullet>
        <Bullet>Captions can be burned into the video or exported as separate SRT/VTT files</Bullet>
        <Bullet>Loudness normalization targets: YouTube (-14 LUFS), Spotify (-16), Broadcast (-23)</Bullet>
        <Bullet>Audio enhancement: noise reduction and speech clarity</Bullet>
        <Bullet>Export Transcript Only — get SRT or plain text without the video</Bullet>
      </Section>

      <Section icon={<EighthNotes size={16} />} title="Background Music + Add Clips">
        <Bullet>
          <strong>Bkg. Music</strong> — add a music track with auto-ducking: the music automatically lowers when someone
          speaks. Adjust volume, duck amount, attack, and release times.
        </Bullet>
        <Bullet>
          <strong>Add Clips</strong> — load additional video files to concatenate during export. Drag to reorder.
        </Bullet>
        <Bullet>Both are applied during re-encode export only</Bullet>
      </Section>

      <Section icon={<Keyboard size={16} />} title="Keyboard Shortcuts">
        <p className="muted">
          Press <Key>?</Key> anytime to see the full cheatsheet overlay. Remap any shortcut in Settings.
        </p>
        <div className="help-grid">
          {SHORTCUTS.map(([keys, description]) => (
            <div key={keys} className="help-grid-item">
              <Key>{keys}</Key>
              <span>{description}</span>
            </div>
          ))}
        </div>
        <button
          type="button"
          className="link-button"
          title="Show every shortcut as it is set now"
          onClick={() => window.dispatchEvent(new KeyboardEvent("keydown", { key: "?" }))}
        >
          View full keyboard shortcut reference
        </button>
      </Section>

      <footer className="help-footer muted">
        {destination === null
          ? "Quillcut is 100% offline. No account required. No data leaves your machine."
          : `No account required. Your media stays on your machine; the AI tools send the transcript text to ${destination}.`}
      </footer>
    </div>
  );
}
