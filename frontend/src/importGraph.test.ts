import { readdirSync, readFileSync } from "node:fs";
import { dirname, join, relative, resolve } from "node:path";
import { describe, expect, it } from "vitest";

/**
 * The source folders as floors: a module may import its own folder and the floors below it.
 * Among the features, each may import the ones listed before it, so the features stack too.
 */
const FLOORS: readonly (readonly string[])[] = [
  ["platform"],
  // The helpers of the tests render with the interface's own providers.
  ["ui", "testing"],
  ["core"],
  ["playback"],
  ["timeline"],
  ["transcript"],
  ["tools"],
  ["export"],
  ["shell", "main.tsx"],
];

const SOURCE = resolve(__dirname);
const SPECIFIER = /(?:\bfrom\s+|\bimport\s*\(?\s*|\bvi\.mock\(\s*)["'](\.{1,2}\/[^"']+)["']/g;
const EXTENSIONS = ["", ".ts", ".tsx", "/index.ts"];

type Graph = Map<string, string[]>;

function sourceFiles(folder: string): string[] {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) return sourceFiles(path);
    return /\.tsx?$/.test(entry.name) ? [path] : [];
  });
}

function importGraph(root: string, files: readonly string[]): Graph {
  const known = new Set(files);
  const graph: Graph = new Map();
  for (const file of files) {
    const targets = [...readFileSync(file, "utf8").matchAll(SPECIFIER)].flatMap(([, specifier]) => {
      const base = resolve(dirname(file), specifier);
      const found = EXTENSIONS.map((extension) => base + extension).find((candidate) => known.has(candidate));
      return found ? [relative(root, found)] : [];
    });
    graph.set(relative(root, file), targets);
  }
  return graph;
}

function floorOf(module: string): number {
  const top = module.split("/")[0];
  const floor = FLOORS.findIndex((names) => names.includes(top));
  if (floor < 0) throw new Error(`${module} is in no floor`);
  return floor;
}

/** Every import that points to a higher floor, as "importer -> imported". */
function upwardImports(graph: Graph): string[] {
  return [...graph].flatMap(([from, targets]) =>
    targets.filter((to) => floorOf(to) > floorOf(from)).map((to) => `${from} -> ${to}`),
  );
}

/** One circle per strongly connected group of modules (Tarjan), each listed in order. */
function importCircles(graph: Graph): string[][] {
  const index = new Map<string, number>();
  const low = new Map<string, number>();
  const stack: string[] = [];
  const onStack = new Set<string>();
  const circles: string[][] = [];
  const visit = (module: string) => {
    index.set(module, index.size);
    low.set(module, index.get(module)!);
    stack.push(module);
    onStack.add(module);
    for (const next of graph.get(module) ?? []) {
      if (!index.has(next)) {
        visit(next);
        low.set(module, Math.min(low.get(module)!, low.get(next)!));
      } else if (onStack.has(next)) {
        low.set(module, Math.min(low.get(module)!, index.get(next)!));
      }
    }
    if (low.get(module) !== index.get(module)) return;
    const group: string[] = [];
    let member: string;
    do {
      member = stack.pop()!;
      onStack.delete(member);
      group.push(member);
    } while (member !== module);
    if (group.length > 1 || (graph.get(module) ?? []).includes(module)) circles.push(group.reverse());
  };
  for (const module of graph.keys()) if (!index.has(module)) visit(module);
  return circles;
}

describe("the check itself", () => {
  const graph = (edges: Record<string, string[]>): Graph => new Map(Object.entries(edges));

  it.each([
    ["a feature importing the shell", { "timeline/a.ts": ["shell/b.ts"], "shell/b.ts": [] }, ["timeline/a.ts -> shell/b.ts"]],
    ["core importing the platform", { "core/a.ts": ["platform/b.ts"], "platform/b.ts": [] }, []],
    ["an earlier feature importing a later one", { "playback/a.ts": ["export/b.ts"], "export/b.ts": [] }, ["playback/a.ts -> export/b.ts"]],
  ])("finds upward imports: %s", (_name, edges, expected) => {
    expect(upwardImports(graph(edges))).toEqual(expected);
  });

  it("finds circles of any length, and none in a tree", () => {
    const circle = graph({ "ui/a.ts": ["ui/b.ts"], "ui/b.ts": ["ui/c.ts"], "ui/c.ts": ["ui/a.ts"], "ui/d.ts": ["ui/a.ts"] });
    expect(importCircles(circle)).toEqual([["ui/a.ts", "ui/b.ts", "ui/c.ts"]]);
    expect(importCircles(graph({ "ui/a.ts": ["ui/b.ts", "ui/c.ts"], "ui/b.ts": ["ui/c.ts"], "ui/c.ts": [] }))).toEqual([]);
  });

  it("reads every form of relative import, and no package import", () => {
    const text = `import { b } from "./b";\nimport type { C } from '../c';\nexport * from "./d";\nconst e = await import("./e");\nimport "./f.css";\nimport React from "react";`;
    expect([...text.matchAll(SPECIFIER)].map(([, specifier]) => specifier)).toEqual(["./b", "../c", "./d", "./e", "./f.css"]);
  });
});

describe("the interface's import graph", () => {
  const graph = importGraph(SOURCE, sourceFiles(SOURCE));

  it("only imports its own floor or the floors below", () => {
    expect(upwardImports(graph)).toEqual([]);
  });

  it("has no import circles", () => {
    expect(importCircles(graph)).toEqual([]);
  });

  it("keeps core off the host bridge: core names the host ports it needs and is handed the bridge", () => {
    const reaching = [...graph].filter(([from, targets]) => from.startsWith("core/") && targets.includes("platform/hostBridge.ts"));
    expect(reaching.map(([from]) => from)).toEqual([]);
  });
});
