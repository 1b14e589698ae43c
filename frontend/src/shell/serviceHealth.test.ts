import { describe, expect, it } from "vitest";
import { HEALTH_PERIOD_MS, startHealthCheck, type HealthDeps } from "./serviceHealth";

function harness(answers: (() => Promise<Response>)[]) {
  const asked: string[] = [];
  let tick: () => void = () => {};
  let cleared = false;
  const deps: HealthDeps = {
    fetch: ((url: string) => {
      asked.push(url);
      return answers.shift()!();
    }) as typeof fetch,
    setInterval: (callback, ms) => {
      expect(ms).toBe(HEALTH_PERIOD_MS);
      tick = callback;
      return 1;
    },
    clearInterval: () => (cleared = true),
  };
  return { deps, asked, tick: () => tick(), cleared: () => cleared };
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("service health", () => {
  it("asks at once and every period; any 2xx is online, anything else offline", async () => {
    const states: boolean[] = [];
    const h = harness([
      async () => new Response("{}", { status: 200 }),
      async () => new Response("", { status: 503 }),
      async () => Promise.reject(new TypeError("refused")),
      async () => new Response(null, { status: 204 }),
    ]);
    startHealthCheck("http://127.0.0.1:8000", (offline) => states.push(offline), h.deps);
    await flush();
    for (let i = 0; i < 3; i++) {
      h.tick();
      await flush();
    }
    expect(h.asked).toEqual(Array(4).fill("http://127.0.0.1:8000/health"));
    expect(states).toEqual([false, true, true, false]);
  });

  it("drops answers that arrive after it was stopped", async () => {
    const states: boolean[] = [];
    let answer: (r: Response) => void = () => {};
    const h = harness([() => new Promise((resolve) => (answer = resolve))]);
    const stop = startHealthCheck("http://x", (offline) => states.push(offline), h.deps);
    stop();
    answer(new Response("", { status: 500 }));
    await flush();
    expect(states).toEqual([]);
    expect(h.cleared()).toBe(true);
  });
});
