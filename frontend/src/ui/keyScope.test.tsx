import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { render, type Rendered } from "../testing/render";
import { useKeyScope } from "./keyScope";
import { ModalDialog } from "./ModalDialog";

function Shortcut({ onKey }: { onKey(): void }) {
  useKeyScope("global", () => {
    onKey();
    return "stop";
  });
  return <button type="button">behind</button>;
}

let view: Rendered;
afterEach(() => view.unmount());

const press = (key: string) => {
  const event = new KeyboardEvent("keydown", { key, ctrlKey: true, cancelable: true, bubbles: true });
  act(() => void window.dispatchEvent(event));
  return event;
};

describe("key scopes in the window", () => {
  it("an open dialog keeps the shortcuts behind it from running, and they run again once it closes", () => {
    const undo = vi.fn();
    const tree = (dialog: boolean) => (
      <>
        <Shortcut onKey={undo} />
        {dialog && (
          <ModalDialog title="Save changes first?" buttons={[{ label: "Cancel", onClick: () => {} }]}>
            There are unsaved changes.
          </ModalDialog>
        )}
      </>
    );
    view = render(tree(true));
    const event = press("z");
    expect(undo).not.toHaveBeenCalled();
    expect(event.defaultPrevented).toBe(false);
    view.rerender(tree(false));
    press("z");
    expect(undo).toHaveBeenCalledTimes(1);
  });

  it("a scope leaves the window with the view that made it", () => {
    const undo = vi.fn();
    view = render(<Shortcut onKey={undo} />);
    view.rerender(<p />);
    press("z");
    expect(undo).not.toHaveBeenCalled();
  });
});
