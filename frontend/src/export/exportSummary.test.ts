import { describe, expect, it } from "vitest";
import { exportedFileSummary, exportStatusText, fastModeText } from "./exportSummary";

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

  it.each([
    [null, "Exporting..."],
    [1, "Waiting for another export… (1st in line)"],
    [2, "Waiting for another export… (2nd in line)"],
    [3, "Waiting for another export… (3rd in line)"],
    [4, "Waiting for another export… (4th in line)"],
    [11, "Waiting for another export… (11th in line)"],
    [12, "Waiting for another export… (12th in line)"],
    [13, "Waiting for another export… (13th in line)"],
    [21, "Waiting for another export… (21st in line)"],
    [102, "Waiting for another export… (102nd in line)"],
    [111, "Waiting for another export… (111th in line)"],
  ])("an export at place %s in line reads %s", (place, text) => {
    expect(exportStatusText(place)).toBe(text);
  });
});
