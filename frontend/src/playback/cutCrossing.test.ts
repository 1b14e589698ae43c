import { describe, expect, it } from "vitest";
import { speedAt } from "../core/outputTime";
import { crossingStep, keptPosition, moveTo } from "./cutCrossing";

const merged = [
  { start: 10, end: 15 },
  { start: 20, end: 21 },
  { start: 50, end: 60 },
];
const TOTAL = 60;

describe("kept position", () => {
  it.each([
    ["inside a merged cut goes to its end in one step", 11, 15],
    ["at a cut's start is inside it", 10, 15],
    ["exactly at a cut's end plays", 15, 15],
    ["between cuts stays", 17, 17],
    ["inside a cut that runs to the end goes to the end", 55, 60],
  ])("%s", (_name, t, position) => {
    expect(keptPosition(t, merged)).toBe(position);
  });
});

describe("the step of a check", () => {
  const idle = { at: null, ready: false };
  it.each([
    ["inside a cut, the spare waiting at its end: swap", 12, { at: 15, ready: true }, { kind: "swap", to: 15 }],
    ["inside a cut, the spare still seeking there: seek", 12, { at: 15, ready: false }, { kind: "seek", to: 15 }],
    ["inside a cut, the spare waiting elsewhere: seek", 12, { at: 21, ready: true }, { kind: "seek", to: 15 }],
    ["before a cut: send the spare to its end", 5, idle, { kind: "prepare", at: 15 }],
    ["before a cut, the spare already sent there: stay", 5, { at: 15, ready: false }, { kind: "stay" }],
    ["at a cut's end: the spare goes on to the next cut", 15, { at: 15, ready: true }, { kind: "prepare", at: 21 }],
    ["before a cut that runs to the end: nothing to prepare", 30, idle, { kind: "stay" }],
    ["inside a cut that runs to the end: seek to the end", 52, { at: 60, ready: true }, { kind: "seek", to: 60 }],
  ] as const)("%s", (_name, p, standby, step) => {
    expect(crossingStep(p, merged, TOTAL, standby)).toEqual(step);
  });

  it.each([
    ["a cut starting within the lead is left now", 9.97, 0.04, "swap"],
    ["a cut starting beyond the lead waits", 9.9, 0.04, "stay"],
    ["without a lead a cut is left once inside", 9.99, 0, "stay"],
  ] as const)("%s", (_name, p, lead, kind) => {
    expect(crossingStep(p, merged, TOTAL, { at: 15, ready: true }, lead).kind).toBe(kind);
  });

  it("has nothing to do without cuts", () => {
    expect(crossingStep(3, [], TOTAL, idle)).toEqual({ kind: "stay" });
  });

  it.each([
    ["to where the spare waits: swap", 21, { at: 21, ready: true }, "swap"],
    ["anywhere else: seek", 30, { at: 21, ready: true }, "seek"],
  ] as const)("a move %s", (_name, to, standby, kind) => {
    expect(moveTo(to, TOTAL, standby).kind).toBe(kind);
  });
});

it("speed is the first speed range holding t, else 1", () => {
  const ranges = [
    { start: 20, end: 30, speed: 2 },
    { start: 25, end: 35, speed: 3 },
  ];
  expect([speedAt(26, ranges), speedAt(31, ranges), speedAt(30.5, []), speedAt(35, ranges)]).toEqual([2, 3, 1, 1]);
});
