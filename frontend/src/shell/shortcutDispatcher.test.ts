import { beforeEach, describe, expect, it, vi } from "vitest";
import type { EditorStore } from "../core/editorStore";
import { evenWords, memoryStorage, storeWithMedia } from "../core/testFixtures";
import { KEYBINDINGS_KEY, preset, type KeyPress } from "./keybindings";
import { KeyRouter } from "../ui/keyRouter";
import { ShortcutDispatcher, type ShortcutPlayer } from "./shortcutDispatcher";

function fakePlayer(at = 10, duration = 60): ShortcutPlayer {
  const player = {
    currentTime: at,
    duration,
    paused: true,
    playbackRate: 1,
    play: vi.fn(() => {
      player.paused = false;
      return Promise.resolve();
    }),
    pause: vi.fn(() => {
      player.paused = true;
    }),
  };
  return player;
}

function setup(options: { storage?: Storage; media?: boolean } = {}) {
  const store = storeWithMedia(60, evenWords(10));
  const player = fakePlayer();
  const targets = {
    storage: options.storage ?? memoryStorage(),
    store,
    player: () => (options.media === false ? null : player),
    seekTo: vi.fn((t: number) => {
      player.currentTime = t;
    }),
    setRateScale: vi.fn((rate: number) => {
      player.playbackRate = rate;
    }),
    openFile: vi.fn(),
    save: vi.fn(),
    toggleExport: vi.fn(),
    quit: vi.fn(),
    search: vi.fn(),
    zoomToSelection: vi.fn(),
    toggleCheatsheet: vi.fn(),
  };
  // Through the window's router, which keeps text fields' typing to them.
  const router = new KeyRouter();
  router.add({ layer: "global", onKey: new ShortcutDispatcher(targets).onKey });
  const key = (k: string, mods: Partial<Omit<KeyPress, "key">> = {}, target: EventTarget | null = document.body) => {
    const preventDefault = vi.fn();
    const press = { key: k, ctrlKey: false, metaKey: false, shiftKey: false, altKey: false, ...mods };
    router.route({ ...press, target, defaultPrevented: false, preventDefault });
    return preventDefault.mock.calls.length > 0;
  };
  return { store, player, targets, key };
}

const cuts = (store: EditorStore) => store.getState().cutRanges.map(({ start, end }) => [start, end]);

describe("shortcut dispatch", () => {
  beforeEach(() => (document.body.innerHTML = ""));

  it("runs the matching action and suppresses only keys that have one", () => {
    const { targets, key } = setup();
    expect(key("s", { ctrlKey: true })).toBe(true);
    expect(key("e", { metaKey: true })).toBe(true);
    expect(key("f", { ctrlKey: true })).toBe(true);
    expect(key("o", { ctrlKey: true })).toBe(true);
    expect(key("q", { ctrlKey: true })).toBe(true);
    expect(key("?", { shiftKey: true })).toBe(true);
    expect(key("z")).toBe(true);
    expect(key("y")).toBe(false);
    expect(targets.save).toHaveBeenCalledTimes(1);
    expect(targets.toggleExport).toHaveBeenCalledTimes(1);
    expect(targets.search).toHaveBeenCalledTimes(1);
    expect(targets.zoomToSelection).toHaveBeenCalledTimes(1);
    expect(targets.openFile).toHaveBeenCalledTimes(1);
    expect(targets.quit).toHaveBeenCalledTimes(1);
    expect(targets.toggleCheatsheet).toHaveBeenCalledWith(preset("standard"));
  });

  it.each(["input", "textarea", "select"])("leaves every key to a focused %s, even Ctrl+S", (tag) => {
    const { targets, key, player } = setup();
    const field = document.body.appendChild(document.createElement(tag));
    expect(key("s", { ctrlKey: true }, field)).toBe(false);
    expect(key(" ", {}, field)).toBe(false);
    expect(targets.save).not.toHaveBeenCalled();
    expect(player.play).not.toHaveBeenCalled();
  });

  it("reads the stored list at every key, so a remapped key applies at once and the first match wins", () => {
    const storage = memoryStorage();
    const { key, player } = setup({ storage });
    storage.setItem(KEYBINDINGS_KEY, JSON.stringify(preset("left-hand").map((b) => (b.id === "cut" ? { ...b, keys: "Q" } : b))));
    key("q");
    expect(player.currentTime).toBe(5);
    expect(key("ArrowLeft")).toBe(false);
  });

  it("undoes with Ctrl+Z or Meta+Z and redoes with Ctrl+Shift+Z", () => {
    const { store, key } = setup();
    store.addZone("cut", 1, 2);
    key("z", { metaKey: true });
    expect(cuts(store)).toEqual([]);
    key("Z", { ctrlKey: true, shiftKey: true });
    expect(cuts(store)).toEqual([[1, 2]]);
    key("z", { ctrlKey: true });
    expect(cuts(store)).toEqual([]);
  });
});

describe("transport shortcuts", () => {
  it("plays, pauses and skips within the media", () => {
    const { key, player } = setup();
    key(" ");
    expect(player.paused).toBe(false);
    key(" ");
    expect(player.paused).toBe(true);
    key("ArrowLeft");
    expect(player.currentTime).toBe(5);
    player.currentTime = 3;
    key("ArrowLeft");
    expect(player.currentTime).toBe(0);
    player.currentTime = 58;
    key("ArrowRight");
    expect(player.currentTime).toBe(60);
  });

  it("walks the shuttle: slower to a standstill then backwards, faster up to 4x, pause resets it", () => {
    const { key, player } = setup();
    const rates: number[] = [];
    key("j");
    rates.push(player.playbackRate);
    key("j");
    rates.push(player.playbackRate);
    expect(rates).toEqual([0.5, 0]);
    expect(player.paused).toBe(false);
    for (let i = 0; i < 4; i++) key("j"); // down to the slowest shuttle, −2, stepping back 2 s each
    expect(player.currentTime).toBe(2);
    key("j");
    expect([player.currentTime, player.playbackRate]).toEqual([0, 0]);

    const forward: number[] = [];
    for (let i = 0; i < 14; i++) {
      key("l");
      forward.push(player.playbackRate);
    }
    expect(forward).toEqual([0.25, 0.25, 0.25, 0.25, 0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4, 4, 4]);

    key("k");
    expect(player.paused).toBe(true);
    expect(player.playbackRate).toBe(4);
    key("l");
    expect(player.playbackRate).toBe(1.5);
  });


  it("does nothing to the player or marks while no media is loaded", () => {
    const { store, key, targets } = setup({ media: false });
    expect(key(" ")).toBe(true);
    key("i");
    key("ArrowLeft");
    expect(store.getState().markInTime).toBeNull();
    expect(targets.seekTo).not.toHaveBeenCalled();
  });
});

describe("cut by shortcut", () => {
  it("cuts the selected words as one range and keeps them selected", () => {
    const { store, key } = setup();
    store.setSelectedWordIndices([4, 2, 3]);
    store.setMarkInTime(7);
    store.setMarkOutTime(8);
    key("Delete");
    expect(cuts(store)).toEqual([[2, 4.8]]);
    expect(store.getState().selectedWordIndices).toEqual([4, 2, 3]);
    expect(store.getState().markInTime).toBe(7);
  });

  it.each([
    ["marks in either order", 9, 6, [[6, 9]]],
    ["marks closer than 0.01 s", 4, 4.005, []],
  ])("with %s cuts what is long enough and always clears the marks", (_, markIn, markOut, expected) => {
    const { store, key, player } = setup();
    player.currentTime = markIn;
    key("i");
    player.currentTime = markOut;
    key("o");
    key("Delete");
    expect(cuts(store)).toEqual(expected);
    expect([store.getState().markInTime, store.getState().markOutTime]).toEqual([null, null]);
  });

  it("does nothing without a selection or both marks", () => {
    const { store, key } = setup();
    store.setMarkInTime(3);
    key("Delete");
    expect(cuts(store)).toEqual([]);
    expect(store.getState().markInTime).toBe(3);
  });
});
