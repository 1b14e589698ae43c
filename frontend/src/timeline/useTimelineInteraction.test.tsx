import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { EditorStoreContext, useEditor, useEditorStore } from "../core/editorContext";
import type { ZoneKind } from "../core/documentModel";
import type { EditorStore } from "../core/editorStore";
import { storeWithMedia } from "../core/testFixtures";
import { render, type Rendered } from "../testing/render";
import { useKeyScope } from "../ui/keyScope";
import { messages } from "../ui/messages";
import { useTimelineInteraction } from "./useTimelineInteraction";

const ALL = { cut: true, mute: true, gain: true, speed: true };

/** A surface of 10 pixels a second with its band from y 21 to 100, beside a global shortcut that records its keys. */
function Surface({ mode, seek, shortcut }: { mode: ZoneKind | null; seek(t: number): void; shortcut(key: string): void }) {
  const cut = useEditor((s) => s.cutRanges);
  const mute = useEditor((s) => s.muteRanges);
  const gain = useEditor((s) => s.gainRanges);
  const speed = useEditor((s) => s.speedRanges);
  const timeline = useTimelineInteraction(useEditorStore(), {
    scene: { zones: { cut, mute, gain, speed }, visible: ALL, toX: (t) => t * 10, height: 100 },
    timeAtX: (x) => x / 10,
    pointer: (event) => ({ x: event.clientX, y: event.clientY }),
    ready: true,
    mode,
    valueFor: () => 3,
    seek,
  });
  useKeyScope("global", (event) => {
    shortcut(event.key);
    return "stop";
  });
  return <canvas onMouseDown={timeline.onPress} style={{ cursor: timeline.cursor }} />;
}

let store: EditorStore;
let view: Rendered;
afterEach(() => view.unmount());

function mount(mode: ZoneKind | null = null) {
  const seek = vi.fn();
  const shortcut = vi.fn();
  view = render(
    <EditorStoreContext.Provider value={store}>
      <Surface mode={mode} seek={seek} shortcut={shortcut} />
    </EditorStoreContext.Provider>,
  );
  const canvas = view.container.querySelector("canvas")!;
  const mouse = (target: EventTarget, type: string, x: number) =>
    act(() => void target.dispatchEvent(new MouseEvent(type, { bubbles: true, cancelable: true, clientX: x, clientY: 60 })));
  const drag = (...xs: number[]) => {
    mouse(canvas, "mousedown", xs[0]!);
    for (const x of xs.slice(1)) mouse(window, "mousemove", x);
    mouse(window, "mouseup", xs[xs.length - 1]!);
  };
  const key = (name: string) => act(() => void window.dispatchEvent(new KeyboardEvent("keydown", { key: name, cancelable: true })));
  return { seek, shortcut, drag, key };
}

const spans = (kind: "cutRanges" | "muteRanges") => store.getState()[kind].map(({ start, end }) => [start, end]);

describe("the timeline under the pointer and keys", () => {
  it.each([
    ["the answer is Delete", true, []],
    ["the question is cancelled", false, [[10, 20]]],
  ])("Delete on a selected zone asks and the key goes no further; %s", async (_name, answer, left) => {
    store = storeWithMedia(60);
    store.addZone("mute", 10, 20);
    const { drag, key, shortcut } = mount();
    drag(150);
    key("Delete");
    expect(messages.current()?.notice.title).toBe("Delete this zone?");
    await act(async () => messages.answer(answer));
    expect(spans("muteRanges")).toEqual(left);
    expect(shortcut).not.toHaveBeenCalled();
  });

  it("without a selected zone Delete and Escape go on to the shortcuts", () => {
    store = storeWithMedia(60);
    store.addZone("mute", 10, 20);
    const { drag, key, shortcut } = mount();
    drag(150);
    key("Escape");
    key("Delete");
    expect(shortcut.mock.calls).toEqual([["Escape"], ["Delete"]]);
    expect(messages.current()).toBeNull();
  });

  it("a range dragged out anywhere in the window in cut mode becomes a cut", () => {
    store = storeWithMedia(60);
    const { drag } = mount("cut");
    drag(300, 280, 250);
    expect(spans("cutRanges")).toEqual([[25, 30]]);
  });

  it("without a mode the press and every move while held seek, and moves after the release do not", () => {
    store = storeWithMedia(60);
    const { drag, seek } = mount();
    drag(100, 120);
    act(() => void window.dispatchEvent(new MouseEvent("mousemove", { clientX: 400, clientY: 60 })));
    expect(seek.mock.calls).toEqual([[10], [12]]);
  });
});
