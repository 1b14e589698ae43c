import { act, type ReactNode } from "react";
import { createRoot, type Root } from "react-dom/client";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

export interface Rendered {
  container: HTMLElement;
  root: Root;
  rerender(node: ReactNode): void;
  unmount(): void;
  /** The first button whose text is `label`. */
  button(label: string): HTMLButtonElement;
}

/** Mounts a tree into a fresh element of the test document, synchronously. */
export function render(node: ReactNode): Rendered {
  const container = document.createElement("div");
  document.body.appendChild(container);
  const root = createRoot(container);
  act(() => root.render(node));
  return {
    container,
    root,
    rerender: (next) => act(() => root.render(next)),
    unmount: () => {
      act(() => root.unmount());
      container.remove();
    },
    button: (label) => {
      const found = [...container.querySelectorAll("button")].find(
        (b) => (b.getAttribute("aria-label") ?? b.textContent?.trim()) === label,
      );
      if (!found) throw new Error(`no button "${label}"`);
      return found;
    },
  };
}

export function click(element: Element): void {
  act(() => (element as HTMLElement).click());
}
