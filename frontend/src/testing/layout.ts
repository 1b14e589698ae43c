/**
 * jsdom lays nothing out: views that measure themselves get a ResizeObserver that never reports,
 * and views that scroll themselves (the transcript follows the playhead from its first draw) a
 * scrollTo that does nothing.
 */
export function stubLayout(): void {
  globalThis.ResizeObserver ??= class {
    observe() {}
    unobserve() {}
    disconnect() {}
  } as unknown as typeof ResizeObserver;
  Element.prototype.scrollTo ??= () => {};
}
