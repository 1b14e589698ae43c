import { act } from "react";

/** Types `text` into an input or choice list the way React hears it: the native setter, then an input event. */
export function typeInto(element: HTMLInputElement | HTMLSelectElement, text: string): void {
  const prototype = element instanceof HTMLSelectElement ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
  const setter = Object.getOwnPropertyDescriptor(prototype, "value")!.set!;
  act(() => {
    setter.call(element, text);
    element.dispatchEvent(new Event(element instanceof HTMLSelectElement ? "change" : "input", { bubbles: true }));
  });
}

/** The input labelled `label` inside `container`. */
export function inputLabelled(container: HTMLElement, label: string): HTMLInputElement {
  const found = container.querySelector<HTMLInputElement>(`input[aria-label="${label}"]`);
  if (!found) throw new Error(`no input "${label}"`);
  return found;
}
