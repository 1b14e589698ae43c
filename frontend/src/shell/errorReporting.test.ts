import { afterEach, describe, expect, it, vi } from "vitest";
import { clearInterfaceData, describeFailure, installGlobalErrorHandlers } from "./errorReporting";

function recorder(fails = false) {
  const sent: unknown[][] = [];
  const logError = vi.fn(async (...args: unknown[]) => {
    sent.push(args);
    if (fails) throw new Error("host not answering");
  });
  return { logError, sent };
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("failure reports", () => {
  it.each([
    ["an error with a trace", Object.assign(new Error("boom"), { stack: "at x" }), { message: "boom", stack: "at x" }],
    ["an error without a trace", Object.assign(new Error("bare"), { stack: undefined }), { message: "bare", stack: "" }],
    ["a plain text", "disk full", { message: "disk full", stack: "" }],
  ])("describes %s", (_name, failure, expected) => {
    expect(describeFailure(failure, "in MainView")).toEqual({ ...expected, componentStack: "in MainView" });
  });
});

describe("UI-wide handlers", () => {
  let dispose = () => {};
  afterEach(() => dispose());

  it("report uncaught errors and unhandled rejections with an empty view chain", async () => {
    const { logError, sent } = recorder();
    vi.spyOn(console, "error").mockImplementation(() => {});
    dispose = installGlobalErrorHandlers(window, logError);

    window.dispatchEvent(new ErrorEvent("error", { error: Object.assign(new Error("bad"), { stack: "s1" }) }));
    window.dispatchEvent(new ErrorEvent("error", { message: "image failed to load" }));
    const rejection = new Event("unhandledrejection") as PromiseRejectionEvent;
    Object.defineProperty(rejection, "reason", { value: "autosave failed" });
    window.dispatchEvent(rejection);
    await flush();

    expect(sent).toEqual([
      ["bad", "s1", ""],
      ["autosave failed", "", ""],
    ]);
    expect(console.error).toHaveBeenCalledWith("[GlobalError]", "bad", "s1");
    expect(console.error).toHaveBeenCalledWith("[UnhandledRejection]", "autosave failed", "");
  });

  it("never reports a failed report again", async () => {
    const { logError, sent } = recorder(true);
    vi.spyOn(console, "error").mockImplementation(() => {});
    dispose = installGlobalErrorHandlers(window, logError);
    window.dispatchEvent(new ErrorEvent("error", { error: new Error("first") }));
    await flush();
    await flush();
    expect(sent.map((args) => args[0])).toEqual(["first"]);
  });
});

describe("clearing the interface's data", () => {
  it("clears every storage and carries on past one that fails", () => {
    localStorage.setItem("quillcut:splitRatio", "0.3");
    const broken = { clear: () => { throw new Error("denied"); } } as unknown as Storage;
    clearInterfaceData([broken, localStorage]);
    expect(localStorage.length).toBe(0);
  });
});
