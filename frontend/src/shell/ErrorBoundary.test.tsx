import { act } from "react";
import { createRoot } from "react-dom/client";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { ErrorBoundary } from "./ErrorBoundary";

beforeAll(() => {
  (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
});

function Exploding(): never {
  throw new Error("view failed");
}

function mount(logError = vi.fn(async () => null), reload = vi.fn()) {
  const container = document.createElement("div");
  document.body.appendChild(container);
  const root = createRoot(container, { onCaughtError: () => {} });
  act(() =>
    root.render(
      <ErrorBoundary logError={logError} reload={reload}>
        <Exploding />
      </ErrorBoundary>,
    ),
  );
  return { container, logError, reload, root };
}

describe("ErrorBoundary", () => {
  afterEach(() => {
    document.body.innerHTML = "";
    localStorage.clear();
    sessionStorage.clear();
  });

  it("shows the recovery screen and reports the failure with its view chain", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const { container, logError } = mount();
    expect(container.querySelector("h1")?.textContent).toBe("Something went wrong");
    expect(container.querySelector("pre")?.textContent).toMatch(/^view failed\n/);
    expect(logError).toHaveBeenCalledTimes(1);
    const [message, stack, componentStack] = logError.mock.calls[0] as unknown as string[];
    expect(message).toBe("view failed");
    expect(stack).toContain("view failed");
    expect(componentStack).toContain("Exploding");
    expect(console.error).toHaveBeenCalledWith("ErrorBoundary caught:", expect.any(Error), componentStack);
  });

  it.each([
    ["Reload App", { "quillcut:splitRatio": "0.3" }],
    ["Reset & Clear All Data", {}],
  ])("%s reloads, keeping settings only when not resetting", (label, remaining) => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const { container, reload } = mount();
    localStorage.setItem("quillcut:splitRatio", "0.3");
    sessionStorage.setItem("quillcut:lastMediaPath", "/a.mp4");
    const button = [...container.querySelectorAll("button")].find((b) => b.textContent === label)!;
    act(() => button.click());
    expect(reload).toHaveBeenCalledTimes(1);
    expect({ ...localStorage }).toEqual(remaining);
  });
});
