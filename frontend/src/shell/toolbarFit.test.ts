import { describe, expect, it } from "vitest";
import { fitToolbar } from "./toolbarFit";

const widths = { full: [100, 120, 80, 90], compact: [40, 40, 40, 40] };

describe("fitting the panel buttons", () => {
  it.each([
    ["everything with labels", 500, { labelled: 4, shown: 4 }],
    ["everything with labels, to the pixel", 390, { labelled: 4, shown: 4 }],
    ["the labels that fit, from the left, the last as an icon", 389, { labelled: 3, shown: 4 }],
    ["the first label, to the pixel", 220, { labelled: 1, shown: 4 }],
    ["icons alone when no label fits", 219, { labelled: 0, shown: 4 }],
    ["icons alone, to the pixel", 160, { labelled: 0, shown: 4 }],
    ["as many icons as fit beside More", 159, { labelled: 0, shown: 3 }],
    ["only More when no icon fits beside it", 70, { labelled: 0, shown: 0 }],
    ["nothing but More in no room at all", 0, { labelled: 0, shown: 0 }],
  ])("%s (%s px)", (_, available, fit) => expect(fitToolbar(widths, available, 36)).toEqual(fit));
});
