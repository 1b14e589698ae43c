import { describe, expect, it, vi } from "vitest";
import { takeLaunchFile } from "./launchFile";

describe("the file given at start", () => {
  it.each([
    ["?open=%2Fhome%2Fa%20b%2Ftalk.mp4", "/home/a b/talk.mp4", "/index.html"],
    ["?x=1&open=%2Fp%2Fshow.ruro", "/p/show.ruro", "/index.html?x=1"],
  ])("is read from %s and taken out of the address", (search, path, left) => {
    const history = { replaceState: vi.fn() };
    expect(takeLaunchFile({ search, pathname: "/index.html", hash: "" }, history)).toBe(path);
    expect(history.replaceState).toHaveBeenCalledWith(null, "", left);
  });

  it("is nothing when none was given", () => {
    const history = { replaceState: vi.fn() };
    expect(takeLaunchFile({ search: "", pathname: "/index.html", hash: "" }, history)).toBeNull();
    expect(history.replaceState).not.toHaveBeenCalled();
  });
});
