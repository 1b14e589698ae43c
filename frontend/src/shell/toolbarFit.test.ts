import { describe, expect, it } from "vitest";
import { fitToolbar } from "./toolbarFit";

const widths = { full: [100, 120, 80, 90], compact: [40, 40, 40, 40] };

describe("fitting the panel buttons", () => {
  it.each([
    ["everything with labels", 500, { compact: false, shown: 4 }],
    ["everything with labels, to the pixel", 390, { compact: false, shown: 4 }],
    ["icons alone when labels do not fit", 389, { compact: true, shown: 4 }],
    ["icons alone, to the pixel", 160, { compact: true, shown: 4 }],
    ["as many icons as fit beside More", 159, { compact: true, shown: 3 }],
    ["only More when no icon fits beside it", 70, { compact: true, shown: 0 }],
    ["nothing but More in no room at all", 0, { compact: true, shown: 0 }],
  ])("%s (%s px)", (_, available, fit) => expect(fitToolbar(widths, available, 36)).toEqual(fit));
});
