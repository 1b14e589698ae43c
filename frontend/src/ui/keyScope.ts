import { useEffect } from "react";
import { KeyRouter, type KeyLayer, type KeyOutcome, type KeyPressEvent } from "./keyRouter";
import { useLatest } from "./useLatest";

/** The window's key router: it listens while any view has a scope in it. */
export const windowKeys = new KeyRouter(typeof window === "undefined" ? undefined : window);

interface ScopeOptions {
  /** Keys aimed at a text field reach this scope too. */
  whileTyping?: boolean;
  /** The scope listens only while this holds; it is on by default. */
  active?: boolean;
}

/** Puts `onKey` in `layer` of the window's keys for as long as the component is mounted and active. */
export function useKeyScope(layer: KeyLayer, onKey: (event: KeyPressEvent) => KeyOutcome, options: ScopeOptions = {}) {
  const latest = useLatest(onKey);
  const { whileTyping = false, active = true } = options;
  useEffect(() => {
    if (!active) return;
    return windowKeys.add({ layer, whileTyping, onKey: (event) => latest.current(event) });
  }, [layer, whileTyping, active, latest]);
}
