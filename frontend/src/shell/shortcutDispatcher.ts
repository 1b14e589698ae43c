import type { EditorStore } from "../core/editorStore";
import type { KeyOutcome, KeyPressEvent } from "../ui/keyRouter";
import { bindingFor, loadKeybindings, type Keybinding } from "./keybindings";
import { addZoneFrom, zoneSource } from "./zoneSource";

/** The part of the media element the transport shortcuts drive. */
export type ShortcutPlayer = Pick<HTMLMediaElement, "currentTime" | "duration" | "paused" | "playbackRate" | "play" | "pause">;

export interface ShortcutTargets {
  storage: Pick<Storage, "getItem">;
  store: Pick<
    EditorStore,
    | "getState"
    | "setMarkInTime"
    | "setMarkOutTime"
    | "addZone"
    | "deleteWordRange"
    | "beginHistoryGroup"
    | "clearMarkRange"
    | "undo"
    | "redo"
  >;
  /** The media element while media is loaded, else null. */
  player(): ShortcutPlayer | null;
  /** Moves the playhead the way the playback engine does (over cuts, keeping the store in step). */
  seekTo(seconds: number): void;
  /** The shuttle rate; the playback engine multiplies it by the speed zone under the playhead. */
  setRateScale(rate: number): void;
  openFile(): void;
  save(): void;
  toggleExport(): void;
  /** Closes the window, asking first about unsaved changes. */
  quit(): void;
  search(): void;
  /** Zooms the timeline's detail strip to the marked range or the selected words. */
  zoomToSelection(): void;
  toggleCheatsheet(list: Keybinding[]): void;
}

const SHUTTLE_MAX = 4;
const SHUTTLE_MIN = -2;
const SHUTTLE_STEP = 0.5;
const SLOWEST_FORWARD_RATE = 0.25;
const SKIP_SECONDS = 5;
const SHUTTLE_BACK_SECONDS = 2;

/**
 * Turns key presses anywhere in the window into editing and transport actions, looking each
 * combo up in the stored list afresh so remapped keys apply at once. Text fields never reach
 * it: the key router keeps their typing to them.
 */
export class ShortcutDispatcher {
  private shuttle = 1;

  constructor(private readonly targets: ShortcutTargets) {}

  /**
   * The global key scope: runs the first binding of the key's combo, suppressing the key's
   * default, and lets every other key go on.
   */
  readonly onKey = (event: KeyPressEvent): KeyOutcome => {
    const list = loadKeybindings(this.targets.storage);
    const binding = bindingFor(list, event);
    const action = binding && this.actions[binding.id];
    if (!action) return "pass";
    event.preventDefault();
    action(list);
    return "stop";
  };

  private readonly actions: Record<string, (list: Keybinding[]) => void> = {
    "play-pause": () => this.withPlayer((player) => (player.paused ? this.play(player) : player.pause())),
    rewind: () => this.withPlayer((player) => this.targets.seekTo(Math.max(0, player.currentTime - SKIP_SECONDS))),
    forward: () =>
      this.withPlayer((player) => {
        const ahead = player.currentTime + SKIP_SECONDS;
        this.targets.seekTo(Number.isFinite(player.duration) ? Math.min(player.duration, ahead) : ahead);
      }),
    "speed-up": () =>
      this.withPlayer((player) => {
        this.shuttle = Math.min(SHUTTLE_MAX, this.shuttle + SHUTTLE_STEP);
        this.setRate(Math.max(SLOWEST_FORWARD_RATE, this.shuttle));
        if (player.paused) this.play(player);
      }),
    "slow-down": () =>
      this.withPlayer((player) => {
        this.shuttle = Math.max(SHUTTLE_MIN, this.shuttle - SHUTTLE_STEP);
        if (this.shuttle < 0) {
          this.targets.seekTo(Math.max(0, player.currentTime - SHUTTLE_BACK_SECONDS));
          return;
        }
        this.setRate(this.shuttle);
        if (player.paused) this.play(player);
      }),
    pause: () =>
      this.withPlayer((player) => {
        player.pause();
        this.shuttle = 1;
      }),
    "mark-in": () => this.withPlayer((player) => this.targets.store.setMarkInTime(player.currentTime)),
    "mark-out": () => this.withPlayer((player) => this.targets.store.setMarkOutTime(player.currentTime)),
    cut: () => this.cut(),
    undo: () => this.targets.store.undo(),
    redo: () => this.targets.store.redo(),
    "open-file": () => this.targets.openFile(),
    save: () => this.targets.save(),
    export: () => this.targets.toggleExport(),
    quit: () => this.targets.quit(),
    search: () => this.targets.search(),
    "zoom-selection": () => this.targets.zoomToSelection(),
    help: (list) => this.targets.toggleCheatsheet(list),
  };

  /** The selection comes first and stays; else the mark range, cleared whether or not it was long enough. */
  private cut(): void {
    const source = zoneSource(this.targets.store.getState(), "selection");
    if (source) addZoneFrom(this.targets.store, source, "cut");
  }

  private withPlayer(act: (player: ShortcutPlayer) => void): void {
    const player = this.targets.player();
    if (player) act(player);
  }

  private setRate(rate: number): void {
    this.targets.setRateScale(rate);
  }

  private play(player: ShortcutPlayer): void {
    // A refused play() leaves the element paused, which the player already shows.
    player.play()?.catch(() => undefined);
  }
}
