import { isFormControl } from "./formControl";

/**
 * Where a key handler sits, first to last. A dialog sees every key before the views behind it;
 * the timeline's zone keys go ahead of the side panel's, the transcript's and the global
 * shortcuts, which come last.
 */
export const KEY_LAYERS = ["dialog", "timeline", "panel", "transcript", "global"] as const;
export type KeyLayer = (typeof KEY_LAYERS)[number];

/** "stop": the key goes no further; "pass": the next scope sees it too. */
export type KeyOutcome = "stop" | "pass";

/** The parts of a key press the scopes read. */
export interface KeyPressEvent {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
  target: EventTarget | null;
  defaultPrevented: boolean;
  preventDefault(): void;
}

export interface KeyScope {
  layer: KeyLayer;
  /** Text fields keep their typing: only a scope that says so sees keys aimed at one. */
  whileTyping?: boolean;
  /** Acts on the key, suppressing its default itself where it should, and says whether it goes on. */
  onKey(event: KeyPressEvent): KeyOutcome;
}

type EventTargetLike = Pick<Window, "addEventListener" | "removeEventListener">;

/**
 * The window's one key listener. Scopes are asked layer by layer, and within a layer the one
 * added last first (a dialog opened over another answers first), until one stops the key.
 * Given a target, the router listens on it exactly while it holds scopes; it listens in the
 * bubbling phase, so a focused element's own key handler runs first and can keep its key.
 */
export class KeyRouter {
  private scopes: KeyScope[] = [];
  private readonly onKey = (event: KeyboardEvent) => this.route(event);

  constructor(private readonly target?: EventTargetLike) {}

  /** Adds a scope; the returned function removes it. */
  add(scope: KeyScope): () => void {
    if (this.scopes.length === 0) this.target?.addEventListener("keydown", this.onKey);
    this.scopes = [scope, ...this.scopes];
    return () => {
      const before = this.scopes.length;
      this.scopes = this.scopes.filter((s) => s !== scope);
      if (before > 0 && this.scopes.length === 0) this.target?.removeEventListener("keydown", this.onKey);
    };
  }

  route(event: KeyPressEvent): void {
    // A focused control that answered the key itself (a resize handle's arrows) keeps it.
    if (event.defaultPrevented) return;
    const typing = isFormControl(event.target);
    for (const layer of KEY_LAYERS) {
      for (const scope of this.scopes) {
        if (scope.layer !== layer || (typing && !scope.whileTyping)) continue;
        if (scope.onKey(event) === "stop") return;
      }
    }
  }
}
