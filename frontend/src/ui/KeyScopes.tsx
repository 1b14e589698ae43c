import { createContext, useContext, useEffect, useRef, useState, type ReactNode } from "react";
import { KeyRouter, type KeyLayer, type KeyOutcome, type KeyPressEvent } from "./keyRouter";

const KeyRouterContext = createContext<KeyRouter | null>(null);

/** Gives the tree below one key router, listening on the window while it is mounted. */
export function KeyScopes({ children }: { children: ReactNode }) {
  const [router] = useState(() => new KeyRouter());
  useEffect(() => router.install(window), [router]);
  return <KeyRouterContext.Provider value={router}>{children}</KeyRouterContext.Provider>;
}

interface ScopeOptions {
  /** Keys aimed at a text field reach this scope too. */
  whileTyping?: boolean;
  /** The scope listens only while this holds; it is on by default. */
  active?: boolean;
}

/** Puts `onKey` in `layer` of the window's key router for as long as the component is mounted and active. */
export function useKeyScope(layer: KeyLayer, onKey: (event: KeyPressEvent) => KeyOutcome, options: ScopeOptions = {}) {
  const router = useContext(KeyRouterContext);
  if (!router) throw new Error("useKeyScope outside KeyScopes");
  const latest = useRef(onKey);
  useEffect(() => {
    latest.current = onKey;
  });
  const { whileTyping = false, active = true } = options;
  useEffect(() => {
    if (!active) return;
    return router.add({ layer, whileTyping, onKey: (event) => latest.current(event) });
  }, [router, layer, whileTyping, active]);
}
