import { describe, expect, it } from "vitest";
import { exportedFileSummary, fastModeText } from "./exportSummary";

describe("export summary", () => {
  it.each([
    [83.4, 12_345_678, "1:23 long · 12 MB"],
    [3725, 1_500_000_000, "1:02:05 long · 1.5 GB"],
    [0.4, 950, "0:00 long · 950 bytes"],
    [59.6, 4_200, "1:00 long · 4.2 KB"],
  ])("%s s and %s bytes read %s", (duration, sizeBytes, text) => {
    expect(exportedFileSummary({ path: "/o.mp4", duration, sizeBytes })).toBe(text);
  });

  it.each([
    [null, "Fast mode copies the streams when the edit changes nothing in them; otherwise it re-encodes."],
    [{ streamCopy: true, reasons: [] }, "Fast mode copies the streams: no quality loss, exports in seconds."],
    [{ streamCopy: false, reasons: ["cuts"] }, "This edit must be re-encoded for its cuts, so fast mode takes as long as Re-encode."],
    [
      { streamCopy: false, reasons: ["cuts", "gain", "zoom"] },
      "This edit must be re-encoded for its cuts, gain and zoom, so fast mode takes as long as Re-encode.",
    ],
  ])("fast mode with %j says so", (decision, text) => {
    expect(fastModeText(decision)).toBe(text);
  });
});
